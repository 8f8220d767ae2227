#pragma once
// The text of an XML part of a package as UTF-8, in whatever encoding the part is written in that
// the readers read: UTF-8 as it stands; UTF-16, little- or big-endian, known by its byte order
// mark or by its declaration's first bytes (as XML tells them apart); and the GB encodings
// (GB2312, GBK and GB18030, by the declaration: some exporters write the shared strings so),
// converted to UTF-8 with the declaration then naming UTF-8.  A part in any other encoding, or
// whose bytes are not of the encoding it declares (or its byte order mark gives, or UTF-8 when
// it declares none), is refused, naming it: its texts would read wrong without a word (GBK
// bytes in a part read as UTF-8 give "��Ŀ" for 科目), naming it, and for a part read as UTF-8 the
// byte where it stops being so.  A part that is no well-formed XML (WellFormedXml.h: a "<" in a
// text, an element closed by another's tag, an attribute given twice or without quotes, a
// character XML does not allow, as it is or by a reference...) is refused as no XML, naming it
// and where.  Every reader of a part's XML reads it through here: the scanner of the import
// reader (XmlStream), the trees of XlsxFile and of the import reader's small parts (ParseEntry),
// and a save dropping cached results.  Internal to the workbook layer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <QString>

#include "core/workbook/WellFormedXml.h"

namespace Gbk {
class Decoder;
}

namespace Xlsx {

class PartReader;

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
    // declares, or is no well-formed XML (WellFormedXml; the reason, naming the part, in Why()):
    // the text is checked as it is read, so what was handed over before a fault is only known
    // sound once the end (0) is read.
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

    // Checks `size` bytes of UTF-8 at `data`, going on from where the last piece ended; `last`
    // at the end of the part.  False when they are not UTF-8.
    bool CheckUtf8(const char* data, std::size_t size, bool last);
    // Why a part read as UTF-8 is refused: its bytes are not UTF-8 from utf8_.Where(), a byte
    // of the part as it is stored.
    QString NotUtf8() const;
    // Why a part is refused that is no well-formed XML (check_), naming it and where.
    QString NotXml() const;

    PartReader& part_;
    std::uint64_t size_;
    bool headRead_ = false;
    bool end_ = false;
    Encoding encoding_ = Encoding::Utf8;
    std::unique_ptr<Gbk::Decoder> gb_;
    QString declared_;  // a GB encoding or UTF-8 as the declaration names it
    Utf8Check utf8_;
    WellFormedXml check_;
    // Where the text checked begins in the part: after a byte order mark, for a part read as
    // UTF-8, so that a fault is named by the part's own byte.  A part converted from UTF-16 or a
    // GB encoding is checked as the UTF-8 it is converted to, and its fault named by the byte of
    // that text.
    std::uint64_t checkedFrom_ = 0;
    QString why_;
    std::string out_;  // text read and not yet handed over
    std::size_t handed_ = 0;
    std::string odd_;  // UTF-16: the bytes of a character a piece ended inside
};

}  // namespace Xlsx
