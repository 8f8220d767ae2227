#pragma once
// The text of an XML part of a package as UTF-8, in whatever encoding the part is written in that
// the readers read: UTF-8 as it stands; UTF-16, little- or big-endian, known by its byte order
// mark or by its declaration's first bytes (as XML tells them apart); and the GB encodings
// (GB2312, GBK and GB18030, by the declaration: some exporters write the shared strings so),
// converted to UTF-8 with the declaration then naming UTF-8.  A part in any other encoding, or
// whose bytes are not of the encoding it declares (or its byte order mark gives, or UTF-8 when
// it declares none), is refused, naming it: its texts would read wrong without a word (GBK
// bytes in a part read as UTF-8 give "��Ŀ" for 科目).  A part holding a character XML does not
// allow, as it is or by a reference, or a reference that is none, is refused as no XML, naming it
// and where (XmlCharacters).  Every reader of a part's XML reads it through here: the scanner of
// the import reader (XmlStream), the trees of XlsxFile and of the import reader's small parts
// (ParseEntry), and a save dropping cached results.  Internal to the workbook layer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <QString>

namespace Gbk {
class Decoder;
}

namespace Xlsx {

class PartReader;

// Checks XML text as UTF-8, a piece at a time, for what makes it no XML whichever reader parses
// it, so that every reader refuses it alike where one would read it wrong without a word (the
// import reader read "������" for "&#55357;&#56832;", and a tree of XlsxFile held bytes that are
// no UTF-8, which a save wrote into a workbook neither reader then opened):
//   a character XML 1.0 does not allow, written as it is: NUL and the C0 controls but tab, LF
//     and CR, U+FFFE and U+FFFF (the UTF-8 itself, halves of UTF-16 pairs included, is checked
//     apart);
//   a reference that is no well-formed one ("&#X41;", "&nbsp;", an "&" alone, one the text ends
//     inside) or one of a character XML does not allow ("&#0;", "&#55357;", "&#1114112;"),
//     whatever its leading zeros.
// Every "&" outside comments, instructions and CDATA begins a reference (XML has none elsewhere
// but in a text or an attribute's value); in those it is text, and after a "<!" that begins
// neither a comment nor CDATA (a document type declaration, which the readers refuse) none is
// looked for.
class XmlCharacters {
public:
    // Checks `size` bytes at `data`, going on from where the piece before ended: false at the
    // first fault, which then stands at Fault(), counted in bytes from the text's start.
    bool Feed(const char* data, std::size_t size);
    // The end of the text: false when it ends inside a reference.
    bool Finish();
    std::uint64_t Fault() const { return fault_; }

private:
    // Where the text stands: in elements, texts and attributes, after "<!", in a comment, an
    // instruction or CDATA, or after another "<!".
    enum class In : std::uint8_t { Markup, Bang, Comment, Instruction, Cdata, Other };
    // How far a reference has been read: after "&", in a name, after "&#", in its decimal
    // digits, after "&#x", in its hexadecimal digits.
    enum class Ref : std::uint8_t { None, Start, Name, Hash, Decimal, HexStart, Hex };

    // Checks the byte `c` at `at`, after the byte `before`; false at a fault.
    bool Step(unsigned char c, unsigned char before, std::uint64_t at);
    // Reads the byte `c` of a reference; false when it is none XML allows.
    bool Reference(unsigned char c);
    // The reference ends at its ";": false when it gives no character XML allows.
    bool EndReference();
    bool Fail(std::uint64_t at);

    In in_ = In::Markup;
    Ref ref_ = Ref::None;
    std::uint64_t refAt_ = 0;  // where the reference began
    std::uint32_t value_ = 0;  // of a numeric reference, 0x110000 for any beyond U+10FFFF
    char name_[4] = {};        // of a named one
    std::uint8_t nameSize_ = 0;
    std::string_view opening_;  // "--" or "[CDATA[", when a "<!" may begin either
    std::uint8_t run_ = 0;      // of the "-", "?" or "]" a ">" ends a comment, instruction or
                                // CDATA after; or how much of `opening_` follows "<!"
    std::uint8_t special_ = 0;  // how much of EF BF, which begin U+FFFE and U+FFFF, came last
    unsigned char last_ = 0;    // the last byte of the piece before
    std::uint64_t offset_ = 0;  // of the piece being checked
    std::uint64_t fault_ = 0;
    bool failed_ = false;
};

class PartText {
public:
    // Reads `part`, of `size` bytes as its entry claims, which outlives this.
    PartText(PartReader& part, std::uint64_t size);
    ~PartText();
    PartText(const PartText&) = delete;
    PartText& operator=(const PartText&) = delete;

    // Reads the beginning of the part, where its encoding is told: false when it cannot be read
    // or is in an encoding not read (Why()).  Read does it first when it was not done.
    bool ReadHead();
    // The most bytes the whole text takes as UTF-8, once the head is read: the part's own size
    // for UTF-8, half as much again for one converted (a character of two bytes takes three).
    std::uint64_t MostBytes() const;
    // Reads up to `n` bytes of the text: how many, 0 at the end of a sound part, -1 when it
    // cannot be read, is not what its entry claims (PartReader), is not in the encoding it
    // declares, or holds what XML does not allow (XmlCharacters; the reason, naming the part, in
    // Why()).
    std::int64_t Read(char* out, std::uint64_t n);
    const QString& Name() const;
    const QString& Why() const;

private:
    enum class Encoding { Utf8, Utf16Le, Utf16Be, Gb };

    std::int64_t Fail(const QString& why);
    // Reads as Read does, but for the check of its characters.
    std::int64_t ReadText(char* out, std::uint64_t n);
    // Decodes `size` bytes at `data` into out_; `last` at the end of the part.  False when they
    // are not of the part's encoding.
    bool Decode(const char* data, std::size_t size, bool last);
    bool DecodeUtf16(const unsigned char* data, std::size_t size, bool last);
    // Tells the encoding from the head (its first bytes, `head`) and its declaration, and puts
    // the head into out_ as UTF-8; empty, or why the part is not read.
    QString ChooseEncoding(std::string_view head);
    // The same for a head in UTF-16 (`text`, after its byte order mark when `marked`).
    QString ChooseUtf16(Encoding encoding, std::string_view text, bool marked);

    // Where a check of UTF-8 stands between two pieces: the continuation bytes still to come
    // of a character a piece ended inside, and the bounds of the next one.
    struct Utf8State {
        int need = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
    };
    // Checks `size` bytes of UTF-8 at `data`, going on from where the last piece ended; `last`
    // at the end of the part.  False when they are not UTF-8.
    bool CheckUtf8(const char* data, std::size_t size, bool last);
    // Why a part read as UTF-8 is refused: its bytes are not UTF-8.
    QString NotUtf8() const;

    PartReader& part_;
    std::uint64_t size_;
    bool headRead_ = false;
    bool end_ = false;
    Encoding encoding_ = Encoding::Utf8;
    std::unique_ptr<Gbk::Decoder> gb_;
    QString declared_;  // a GB encoding or UTF-8 as the declaration names it
    Utf8State utf8_;
    XmlCharacters characters_;
    QString why_;
    std::string out_;  // text read and not yet handed over
    std::size_t handed_ = 0;
    std::string odd_;  // UTF-16: the bytes of a character a piece ended inside
};

}  // namespace Xlsx
