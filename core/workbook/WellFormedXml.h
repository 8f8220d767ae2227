#pragma once
// The one check that a part's text is XML, which both .xlsx readers read every part through
// (PartText.h): the import reader's scanner (XmlStream), the trees of XlsxFile and of the import
// reader's small parts (ParseEntry), and a save dropping cached results.  What is no XML is
// refused where it stands, whichever reader reads it, as LibreOffice stops reading a sheet
// there: each reader read on past such a place its own way ("办公<费" imported "办公", a value
// closed by another element's tag, an attribute given twice or without quotes read as the
// first), and a tree held bytes that no save could write as UTF-8.  Internal to the workbook
// layer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Xlsx {

// What the first byte `lead` of a UTF-8 character says of the bytes after it: how many follow,
// and the bounds of the first of them (no shorter form written long, no half of a UTF-16 pair,
// nothing beyond U+10FFFF; the others lie within 0x80-0xBF).  `follow` 0: `lead` begins no
// character of several bytes.
struct Utf8Lead {
    int follow = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};
Utf8Lead Utf8LeadOf(unsigned char lead);

// The value of the hexadecimal digit `c`, -1 for any other byte.
int HexDigitValue(unsigned char c);

// Checks that bytes are UTF-8, a piece at a time wherever the pieces end: no byte that begins
// no character, no character cut short, no shorter form written long, no half of a UTF-16 pair,
// nothing beyond U+10FFFF.  What a part read as UTF-8 is held to (PartText).
class Utf8Check {
public:
    // Starts again, the bytes given next standing at `at` in what is checked.
    void StartAt(std::uint64_t at);
    // Checks `size` bytes at `data`, going on from where the last piece ended: false at a byte
    // that is no UTF-8 (the character it belongs to beginning at Where()).
    bool Feed(const char* data, std::size_t size);
    // The end: false when it cuts a character short (beginning at Where()).
    bool Finish() const { return need_ == 0; }
    std::uint64_t Where() const { return character_; }

private:
    int need_ = 0;  // continuation bytes still to come of a character a piece ended inside
    unsigned char low_ = 0x80;  // the bounds of the next one
    unsigned char high_ = 0xBF;
    std::uint64_t checked_ = 0;    // where the bytes checked end
    std::uint64_t character_ = 0;  // where the character being read began
};

// Checks XML text as UTF-8 (the bytes checked to be UTF-8 before, Utf8Check), a piece at a time,
// for being well-formed XML 1.0 with no document type declaration:
//   one root element, with only blanks, comments and instructions around it, and the
//     declaration ("<?xml version=\"1.0\" ...?>", as XML words it) only at the very start;
//   every element closed by its own end tag; names as XML allows them;
//   a tag's attributes each given once, separated by blanks, their values quoted and holding no
//     "<" (a "<!" or "<?" there is no comment or instruction);
//   no "<" in a text but one beginning markup, no "]]>" in a text;
//   comments without "--" inside, CDATA only inside the root element;
//   no character XML does not allow, as it is or by a reference (NUL and the C0 controls but tab,
//     LF and CR, U+FFFE, U+FFFF, halves of UTF-16 pairs, beyond U+10FFFF), and no reference that
//     is none ("&#X41;", "&nbsp;", an "&" alone, one the text ends inside), whatever its leading
//     zeros; in comments, instructions and CDATA an "&" is text.
// A document type declaration ("<!DOCTYPE") anywhere outside comments and CDATA is a fault of its
// own kind: the readers refuse it in words of their own.
//
// What the check holds at once is bounded: the names of the elements open and of the attributes
// of the tag being read, each with a few bytes of their own (kMaxXmlNamesHeld).  A part beyond
// it (elements nested a million deep, a tag of a million attributes) is refused as too large;
// no workbook comes near it.
class WellFormedXml {
public:
    enum class Fault : std::uint8_t { None, NotXml, Doctype, TooLarge };

    WellFormedXml();
    ~WellFormedXml();
    WellFormedXml(const WellFormedXml&) = delete;
    WellFormedXml& operator=(const WellFormedXml&) = delete;

    // Checks `size` bytes at `data`, going on from where the piece before ended: false at the
    // first fault, which then stands at Where(), counted in bytes from the text's start.
    bool Feed(const char* data, std::size_t size);
    // The end of the text: false when the root element is missing or not closed, or the text
    // ends inside markup or a reference.
    bool Finish();
    Fault What() const { return fault_; }
    std::uint64_t Where() const { return where_; }

private:
    // Where the text stands.
    enum class In : std::uint8_t {
        Outside,      // before or after the root element: blanks, comments, instructions
        Text,         // the content of an element
        Open,         // after "<"
        StartName,    // the name of a start tag
        TagSpace,     // in a start tag, after its name or an attribute's value
        AttrName,     // an attribute's name
        AfterName,    // blanks after an attribute's name
        BeforeValue,  // after "=", before the quote
        Value,        // an attribute's value, within its quotes
        EmptyEnd,     // after "/" in a start tag
        EndName,      // the name of an end tag
        EndSpace,     // blanks after an end tag's name
        Bang,         // after "<!"
        Comment,
        Target,          // an instruction's target
        Instruction,     // an instruction's text
        InstructionEnd,  // after "?" directly after the target
        Declaration,     // the XML declaration
        Cdata,
    };
    // How far a reference has been read: after "&", in a name, after "&#", in its decimal
    // digits, after "&#x", in its hexadecimal digits.
    enum class Ref : std::uint8_t { None, Start, Name, Hash, Decimal, HexStart, Hex };

    // Checks the byte `c` at `at`; false at a fault.
    bool Step(unsigned char c, std::uint64_t at);
    // The byte `c` of a name: 1 when it belongs to the name, 0 when the name ends before it
    // (an ASCII byte no name holds), -1 when it completes a character no name may hold there
    // (at charAt_).
    int NameByte(unsigned char c, std::uint64_t at);
    // Reads the tag at p[i] ("<" in a text) whole, when the `size` bytes at `p` hold it and it
    // is of the plain kind most parts are made of (ASCII names, few attributes, values of
    // plain characters), as Step would read it a byte at a time: 1 with `*next` after its ">",
    // 0 when it is left to Step (nothing of it taken), -1 at a fault.
    int PlainTag(const unsigned char* p, std::size_t i, std::size_t size, std::size_t* next);
    // Reads the byte `c` of a reference; false when it is none XML allows.
    bool Reference(unsigned char c);
    // The reference ends at its ";": false when it gives no character XML allows.
    bool EndReference();
    // A start tag has ended (`empty` for "/>"): its element opens, or closes at once.
    void StartTagEnds(bool empty);
    // An element closes: the text goes on in its parent, or after the root.
    void Close();
    // The attribute whose name ends here was not given before in its tag.
    bool FirstOfItsName();
    // What is held of names is within kMaxXmlNamesHeld.
    bool Holds(std::uint64_t at);
    // The declaration held in declaration_ (from after "<?xml" to before "?>") is one XML
    // allows: false with the fault where it is not.
    bool DeclarationIsSound();
    bool Fail(std::uint64_t at, Fault fault = Fault::NotXml);

    In in_ = In::Outside;
    In resume_ = In::Outside;  // where a comment or an instruction returns to
    Ref ref_ = Ref::None;
    std::uint64_t refAt_ = 0;  // where the reference began
    std::uint32_t value_ = 0;  // of a numeric reference, 0x110000 for any beyond U+10FFFF
    char refName_[4] = {};     // of a named one
    std::uint8_t refNameSize_ = 0;
    bool rootSeen_ = false;
    std::uint64_t markAt_ = 0;  // where the markup being read began ("<")
    std::uint8_t run_ = 0;      // of "]", "-" or "?" that end CDATA, a comment or an instruction
    std::uint8_t matched_ = 0;  // of what "<!" begins, how much was read
    char opening_ = 0;          // the first byte after "<!"
    std::uint8_t special_ = 0;  // how much of EF BF, which begin U+FFFE and U+FFFF, came last
    // a name's character of several bytes being read
    bool nameFirst_ = false;  // the next character is the name's first
    std::uint8_t need_ = 0;
    std::uint32_t cp_ = 0;
    std::uint64_t charAt_ = 0;
    char quote_ = 0;
    bool spaced_ = false;  // blanks came since the last attribute's value
    // the instruction's target (its first bytes, and its length), "xml" telling the declaration
    char target_[4] = {};
    std::uint32_t targetSize_ = 0;
    std::string declaration_;
    // the names of the open elements, one after the other, and their sizes
    std::string names_;
    std::vector<std::uint32_t> sizes_;
    std::uint32_t endMatched_ = 0;  // of the open element's name, what an end tag's name matched
    // the names of the attributes of the tag being read, their beginnings and hashes, and an
    // index of them once there are many
    std::string attributes_;
    std::vector<std::uint32_t> attributeStarts_;
    std::vector<std::uint64_t> attributeHashes_;
    std::vector<std::uint32_t> index_;
    std::uint64_t hash_ = 0;
    std::uint64_t attributeAt_ = 0;
    std::uint64_t offset_ = 0;  // of the piece being checked
    std::uint64_t where_ = 0;
    Fault fault_ = Fault::None;
};

}  // namespace Xlsx
