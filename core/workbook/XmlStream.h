#pragma once
// The pull scanner of the .xlsx reader (XlsxReader.h): the tags and texts of one part of a
// package, unpacked a piece at a time and never held whole, with XML's character references,
// line ends and the workbook's "_x000D_" escapes resolved, and of a tag's attributes its own
// (without a prefix) as XML gives their values, as XlsxFile's trees (pugixml) and LibreOffice
// read them.  Internal to the workbook layer.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <zip.h>

#include <QString>

namespace Xlsx {

class PartReader;
class PartText;

// The local part of an XML name ("x:row" gives "row").
std::string_view LocalName(std::string_view name);

// The value as written of the attribute named `name` among `attributes`, the attributes of a tag
// or the pseudo-attributes of a declaration as written (name="value" or name='value', blanks
// around "=" allowed), the first of that name; false when none has it.  The name is matched
// whole: "x:t" is not "t".
bool FindAttribute(std::string_view attributes, std::string_view name, std::string_view* value);

// An attribute a tag is asked for (XmlStream::Attributes): its name, and once asked whether the
// tag has it and its value.
struct WantedAttribute {
    explicit WantedAttribute(std::string_view wanted) : name(wanted) {}

    std::string_view name;
    bool found = false;
    std::string value;
};

// Appends an attribute's value as XML gives it: its character and entity references resolved
// (AppendDecoded), and each tab and line end written as it is (a CR LF pair together) a blank.
void AppendAttributeValue(std::string_view raw, std::string* out);

// Appends the UTF-8 of the code point `cp`.
void AppendUtf8(char32_t cp, std::string* out);

// Whether XML 1.0 allows the character `cp`: tab, LF, CR, and U+0020 to U+10FFFF but for the
// halves of UTF-16 pairs (U+D800 to U+DFFF), U+FFFE and U+FFFF.
bool IsXmlChar(char32_t cp);

// Appends XML text as XML gives it: its character and entity references resolved, whatever the
// leading zeros of their digits ("&#0000000000115;" is "s"), and each line end written as it is
// (a CR LF pair, or a CR alone) one LF, as a reader of XML and XlsxFile's trees read it; a CR
// given by a reference ("&#13;") stays.  A reference that is none, or of a character XML does
// not allow, is appended as it is written: PartText refuses a part that holds one.
void AppendDecoded(std::string_view raw, std::string* out);
// The same for CDATA, whose references are its text: its line ends alone.
void AppendLines(std::string_view raw, std::string* out);

// "_x000D_" escapes of characters XML cannot carry; "_x005F_" escapes a literal "_".  An escape
// is "_x", four hexadecimal digits and "_", as the spreadsheet programs read it: "_x+041_" and
// "_x 041_" are text.
QString DecodeEscapes(const QString& text);
// The same in place, over the `size` characters at `text`: the size they take after.
qsizetype DecodeEscapes(QChar* text, qsizetype size);

// A cell's text (UTF-8) as a workbook holds it, so that both readers and the spreadsheet
// programs read it back as it was (DecodeEscapes): a character XML cannot carry (NUL and the C0
// controls but tab, LF and CR, U+FFFE, U+FFFF) as its escape "_xHHHH_", and the "_" of a text
// that would read as such an escape as "_x005F_" ("_x0041_" is written "_x005F_x0041_", else it
// read back "A"); bytes that are no UTF-8 become U+FFFD.  Every writer of a cell's text writes
// it through here: the patching of XlsxFile and both paths of NewWorkbook.
std::string EscapeCellText(std::string_view utf8);

// A pull scanner of one part: tags and texts, read from the package a piece at a time.
class XmlStream {
public:
    enum class Token { Start, End, Empty, Text, Done, Broken };

    // Scans `part`, of `size` bytes as its entry claims, in its own encoding (PartText).
    XmlStream(std::unique_ptr<PartReader> part, std::uint64_t size);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // The next tag or text; the views below stay valid until the following call.
    Token Next();

    std::string_view Name() const { return name_; }
    std::string_view Text() const { return text_; }
    bool TextIsCdata() const { return cdata_; }
    // The element's own attributes of the last start tag that `wanted` names, read in one pass
    // over its attributes, each value as XML gives it (AppendAttributeValue): "t=\"&#115;\"" is
    // "s".  Only an attribute without a prefix is the element's own: one with a prefix ("q:t",
    // "x:r" also where "x" names the element's namespace) is passed over, as LibreOffice reads
    // a sheet.  The attributes are read from the tag's text when asked for, never held apart: a
    // tag of millions of attributes takes no more than its text, and its attributes are walked
    // once however many are asked for.
    void Attributes(WantedAttribute* wanted, size_t count) const;
    // One of them: false when the tag has none of that name.
    bool Attr(std::string_view name, std::string* value) const;
    // Reads the rest of the part unscanned, to its end, where it is checked; false when it is
    // broken.
    bool SkipToEnd();
    // Why the part is broken when it is not what its entry claims (PartReader), is in an
    // encoding not read or not in the one it declares, is no well-formed XML or holds a document
    // type declaration (PartText, WellFormedXml), or a tag or text longer than the scanner holds
    // at once (64 MiB: "工作簿过大：…"): naming it; empty for other broken XML.
    const QString& Damage() const;

private:
    Token Tag();
    // Finds `what` at or after `from`, reading more as needed; false at the end of the part.
    bool Find(size_t from, const char* what, size_t* at);
    // Drops what was read and appends the next piece; false at the end or on an error.  The
    // views into the buffer end here.
    bool Fill();

    std::unique_ptr<PartReader> part_;
    std::unique_ptr<PartText> partText_;  // the part's text as UTF-8
    QString refusal_;                     // a document type declaration met, or a token too long
    std::string buf_;
    size_t pos_ = 0;
    bool eof_ = false;
    bool broken_ = false;
    bool cdata_ = false;
    std::string_view name_;
    std::string_view text_;
    std::string_view attrs_;  // the attributes of the last start tag, as written
};

// Opens a part of a package of `packageSize` bytes for scanning after its size was checked; the
// reason in `*why` when it cannot.
std::unique_ptr<XmlStream> OpenPart(zip_t* zip, std::uint64_t packageSize, const QString& part,
                                    QString* why);

}  // namespace Xlsx
