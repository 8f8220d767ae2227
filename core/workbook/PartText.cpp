/*
 * Reads a part's bytes and hands them on as UTF-8, refusing the part when a fault is found. The
 * first Read takes up to 1024 bytes through ReadHead, where ChooseEncoding settles encoding_ and
 * puts the head's text in out_. ReadText hands out_ over first; after it, UTF-8 goes straight into
 * the caller's buffer and is checked there, while UTF-16 and GB text passes through Decode into
 * out_ piece by piece. Read then feeds what was handed over to the XML check. Once why_ holds a
 * reason, later reads answer -1.
 */
#include "core/workbook/PartText.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "core/text/GbkText.h"
#include "core/workbook/XmlStream.h"
#include "core/workbook/ZipEntry.h"

namespace Xlsx {

namespace {

// The beginning of a part read before anything is handed over: its declaration is within it.
constexpr std::size_t kHead = 1024;
// The pieces a converted part is read in.
constexpr std::size_t kPiece = 64 * 1024;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Folds only `name` to upper case, so `known` must be written in capitals: "gbk" matches "GBK",
// while a small letter in `known` would match nothing.
bool SameName(std::string_view name, const char* known) {
    const std::size_t n = std::strlen(known);
    if (name.size() != n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 32) : name[i];
        if (c != known[i]) {
            return false;
        }
    }
    return true;
}

bool AnyName(std::string_view name, std::initializer_list<const char*> known) {
    return std::any_of(known.begin(), known.end(),
                       [name](const char* k) { return SameName(name, k); });
}

bool IsUtf8Name(std::string_view name) {
    return AnyName(name, {"UTF-8", "UTF8"});
}
// The byte order in the name is not compared with the one found: ChooseUtf16 decodes by the order
// the first bytes show.
bool IsUtf16Name(std::string_view name) {
    return AnyName(name, {"UTF-16", "UTF-16LE", "UTF-16BE"});
}
bool IsGbName(std::string_view name) {
    return AnyName(name, {"GB2312", "GBK", "CP936", "GB18030"});
}

// What the XML declaration at the start of `text` says of the encoding.
struct Declaration {
    // None also stands for a declaration that names no encoding; Unended is for a head that stops
    // before "?>" while the part may go on.
    enum class Kind { None, Named, Unended };
    Kind kind = Kind::None;
    std::size_t at = 0;  // where the encoding's name stands in `text`
    // A view into the text read, good only while that buffer is unchanged; for UTF-16 the buffer
    // is out_ itself.
    std::string_view name;
};

// Reads the declaration `text` begins with, if any: its pseudo-attributes up to "?>".  `whole`
// when `text` is all the part holds: a declaration without its end is then no declaration (the
// part is no XML, as its parser finds).
Declaration ReadDeclaration(std::string_view text, bool whole) {
    Declaration d;
    // White space is required after "<?xml" so that an instruction such as "<?xml-stylesheet" is
    // not taken for the declaration.
    if (text.size() < 6 || text.substr(0, 5) != "<?xml" || !IsSpace(text[5])) {
        return d;
    }
    const std::size_t end = text.find("?>");
    if (end == std::string_view::npos) {
        d.kind = whole ? Declaration::Kind::None : Declaration::Kind::Unended;
        return d;
    }
    std::string_view name;
    if (FindAttribute(text.substr(5, end - 5), "encoding", &name)) {
        d.kind = Declaration::Kind::Named;
        // The offset is a pointer difference, which needs `name` to be a view into `text`. With
        // version="1.0" encoding="GBK" after "<?xml " it is 30.
        d.at = static_cast<std::size_t>(name.data() - text.data());
        d.name = name;
    }
    return d;
}

QString Latin(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Why a part is not read: its encoding is none the readers read,
QString NotRead(const QString& part, const QString& encoding) {
    return QStringLiteral("部件“%1”的编码“%2”无法读取：只读 UTF-8、UTF-16、GB2312、GBK 与 GB18030")
        .arg(part, encoding);
}
// its bytes are not of the encoding it declares,
QString NotOf(const QString& part, const QString& encoding) {
    return QStringLiteral("工作簿已损坏：部件“%1”的内容不是它声明的编码“%2”").arg(part, encoding);
}
// its byte order mark is of another encoding than the one it declares,
QString MarkedOtherwise(const QString& part, const QString& encoding) {
    return QStringLiteral("工作簿已损坏：部件“%1”的字节顺序标记与它声明的编码“%2”不符")
        .arg(part, encoding);
}
// or its declaration does not end within the part's first kilobyte.
QString Unended(const QString& part) {
    return QStringLiteral("工作簿已损坏：部件“%1”的 XML 声明没有结尾").arg(part);
}

}  // namespace

PartText::PartText(PartReader& part, std::uint64_t size) : part_(part), size_(size) {}

// Defaulted here because the header only declares Gbk::Decoder, and unique_ptr needs the complete
// type to delete it.
PartText::~PartText() = default;

const QString& PartText::Name() const {
    return part_.Name();
}

const QString& PartText::Why() const {
    return why_.isEmpty() ? part_.Why() : why_;
}

// Drops the text not yet handed over, so nothing more of a refused part goes out. Gives -1 so that
// a reader can return the call directly.
std::int64_t PartText::Fail(const QString& why) {
    why_ = why;
    out_.clear();
    handed_ = 0;
    return -1;
}

// encoding_ is Utf8 until the head is read, so an earlier call gives size_ even for a part to be
// converted. A converted part of 1000 bytes gives 1000 + 500 + 16 = 1516.
std::uint64_t PartText::MostBytes() const {
    return encoding_ == Encoding::Utf8 ? size_ : size_ + size_ / 2 + 16;
}

QString PartText::ChooseEncoding(std::string_view head) {
    // An index past the end gives 0x100, which no byte equals, so a short or empty head falls
    // through the tests below without a length check.
    const auto byte = [&head](std::size_t i) {
        return i < head.size() ? static_cast<unsigned char>(head[i]) : 0x100u;
    };
    // Tested before UTF-16, since FF FE 00 00 begins with the little-endian UTF-16 mark FF FE and
    // would be taken for it.
    if ((byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF) ||
        (byte(0) == 0xFF && byte(1) == 0xFE && byte(2) == 0 && byte(3) == 0) ||
        (byte(0) == 0 && byte(1) == 0 && byte(2) == 0 && byte(3) == '<') ||
        (byte(0) == '<' && byte(1) == 0 && byte(2) == 0 && byte(3) == 0)) {
        return NotRead(Name(), QStringLiteral("UTF-32"));
    }
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
        return ChooseUtf16(Encoding::Utf16Le, head.substr(2), true);
    }
    if (byte(0) == 0xFE && byte(1) == 0xFF) {
        return ChooseUtf16(Encoding::Utf16Be, head.substr(2), true);
    }
    // Without a mark, a "<" with a zero byte beside it gives the byte order, and the head is
    // passed whole as there is nothing to skip.
    if (byte(0) == '<' && byte(1) == 0) {
        return ChooseUtf16(Encoding::Utf16Le, head, false);
    }
    if (byte(0) == 0 && byte(1) == '<') {
        return ChooseUtf16(Encoding::Utf16Be, head, false);
    }
    const bool marked = byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF;
    const std::string_view text = head.substr(marked ? 3 : 0);
    const Declaration d = ReadDeclaration(text, end_);
    if (d.kind == Declaration::Kind::Unended) {
        return Unended(Name());
    }
    if (d.kind == Declaration::Kind::None || IsUtf8Name(d.name)) {
        // An empty declared_ is how NotUtf8 knows that no encoding was declared.
        if (d.kind == Declaration::Kind::Named) {
            declared_ = Latin(d.name);
        }
        // After a mark both counts start at 3, so a fault in the first byte of text is told as
        // byte 3 of the stored part.
        checkedFrom_ = marked ? 3 : 0;
        utf8_.StartAt(checkedFrom_);
        if (!CheckUtf8(text.data(), text.size(), end_)) {
            return NotUtf8();
        }
        out_.assign(text);  // the byte order mark says UTF-8 alone
        return {};
    }
    // A head with a UTF-16 mark or a zero byte beside its "<" was taken above, so this declaration
    // was read one byte to a character and its claim is false.
    if (IsUtf16Name(d.name)) {
        return NotOf(Name(), Latin(d.name));
    }
    if (!IsGbName(d.name)) {
        return NotRead(Name(), Latin(d.name));
    }
    if (marked) {
        return MarkedOtherwise(Name(), Latin(d.name));
    }
    // Decode branches on encoding_ and uses gb_, so both are set before it is called.
    encoding_ = Encoding::Gb;
    declared_ = Latin(d.name);
    gb_ = std::make_unique<Gbk::Decoder>(
        SameName(d.name, "GB18030") ? Gbk::Decoder::Form::Gb18030 : Gbk::Decoder::Form::Gbk,
        Gbk::Decoder::Invalid::Fail);
    const std::size_t at = d.at;
    const std::size_t length = d.name.size();
    // the declaration is ASCII in both: it stands where it stood
    if (!Decode(text.data(), text.size(), end_)) {
        return NotOf(Name(), declared_);
    }
    // Done before any of the head is handed over, so that no reader sees the old name over
    // converted text. Replacing "GBK" moves the rest two bytes on.
    out_.replace(at, length, "UTF-8");
    return {};
}

QString PartText::ChooseUtf16(Encoding encoding, std::string_view text, bool marked) {
    encoding_ = encoding;
    // the declaration, if any, read from the head decoded
    if (!Decode(text.data(), text.size(), end_)) {
        return NotOf(Name(), QStringLiteral("UTF-16"));
    }
    const Declaration d = ReadDeclaration(out_, end_);
    if (d.kind == Declaration::Kind::Unended) {
        return Unended(Name());
    }
    // A mark is enough by itself; without one the declaration must name an encoding, and one that
    // lacks the attribute counts as None.
    if (d.kind == Declaration::Kind::None && !marked) {
        return QStringLiteral(
                   "工作簿已损坏：部件“%1”是 UTF-16 编码，却既无字节顺序标记也未声明编码")
            .arg(Name());
    }
    if (d.kind == Declaration::Kind::Named && !IsUtf16Name(d.name)) {
        return marked ? MarkedOtherwise(Name(), Latin(d.name)) : NotOf(Name(), Latin(d.name));
    }
    if (d.kind == Declaration::Kind::Named) {
        out_.replace(d.at, d.name.size(), "UTF-8");
    }
    return {};
}

bool PartText::ReadHead() {
    if (headRead_) {
        return why_.isEmpty();
    }
    // Set before reading, so a head that failed is not read again: later calls answer from why_.
    headRead_ = true;
    std::string head(kHead, '\0');
    std::size_t got = 0;
    // A read may give fewer bytes than asked for. Only a read of 0 sets end_: a part of exactly
    // 1024 bytes leaves it false here, and ReadText finds the end.
    while (got < kHead) {
        const std::int64_t n = part_.Read(head.data() + got, kHead - got);
        if (n < 0) {
            Fail(part_.Why());
            return false;
        }
        if (n == 0) {
            end_ = true;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // Cuts the zero bytes the buffer was filled with, which would otherwise be taken for the
    // part's own.
    head.resize(got);
    const QString refused = ChooseEncoding(head);
    if (!refused.isEmpty()) {
        Fail(refused);
        return false;
    }
    return true;
}

bool PartText::Decode(const char* data, std::size_t size, bool last) {
    if (encoding_ == Encoding::Gb) {
        return gb_->Feed(QByteArrayView(data, static_cast<qsizetype>(size)), &out_) &&
               (!last || gb_->Finish(&out_));
    }
    // Bytes left by the last piece go in front, so a character cut by the edge of a piece is
    // decoded whole.
    std::string bytes = std::move(odd_);
    odd_.clear();
    bytes.append(data, size);
    const bool little = encoding_ == Encoding::Utf16Le;
    const auto unit = [&bytes, little](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(little ? a | b << 8 : a << 8 | b);
    };
    std::size_t i = 0;
    while (i + 2 <= bytes.size()) {
        char32_t cp = unit(i);
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;  // the second half of a pair alone
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 4 > bytes.size()) {
                break;  // its second half in the next piece
            }
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            // For the pair D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The step of
            // 2 here passes the first half, the one below the second.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        i += 2;
        AppendUtf8(cp, &out_);
    }
    // Keeps up to three bytes: the first half of a pair and one byte of its second. At the end of
    // the part, anything kept is a character cut short and refuses it.
    odd_.assign(bytes, i, std::string::npos);
    return !last || odd_.empty();
}

bool PartText::CheckUtf8(const char* data, std::size_t size, bool last) {
    return utf8_.Feed(data, size) && (!last || utf8_.Finish());
}

QString PartText::NotUtf8() const {
    const auto at = static_cast<qulonglong>(utf8_.Where());
    return declared_.isEmpty()
               ? QStringLiteral("工作簿已损坏：部件“%1”未声明编码，内容却在第 %2 字节处不是 UTF-8")
                     .arg(Name())
                     .arg(at)
               : QStringLiteral("工作簿已损坏：部件“%1”的内容在第 %2 字节处不是它声明的编码“%3”")
                     .arg(Name())
                     .arg(at)
                     .arg(declared_);
}

// check_ counts from the first byte it is fed, so checkedFrom_ is added here, while utf8_ was
// given its start by StartAt.
QString PartText::NotXml() const {
    switch (check_.What()) {
        case WellFormedXml::Fault::Doctype:
            return DoctypeRefusal(Name());
        case WellFormedXml::Fault::TooLarge:
            return QStringLiteral(
                       "工作簿过大：部件“%1”在第 %2 字节处嵌套的元素或一个标记的属性过多（其名称合计超过 %3）")
                .arg(Name())
                .arg(static_cast<qulonglong>(checkedFrom_ + check_.Where()))
                .arg(Megabytes(kMaxXmlNamesHeld));
        case WellFormedXml::Fault::None:
        case WellFormedXml::Fault::NotXml:
            break;
    }
    // a byte of the part as stored when it is read as UTF-8, else of the text it is converted to
    return NotWellFormed(Name(), checkedFrom_ + check_.Where());
}

// Checks exactly the bytes handed over, in order. A count of 0 is taken as the end and finishes
// the check, so `n` must be above zero. On a fault the bytes are already in `out` although -1 is
// returned.
std::int64_t PartText::Read(char* out, std::uint64_t n) {
    const std::int64_t got = ReadText(out, n);
    if (got < 0) {
        return got;
    }
    if (got > 0 ? !check_.Feed(out, static_cast<std::size_t>(got)) : !check_.Finish()) {
        return Fail(NotXml());
    }
    return got;
}

std::int64_t PartText::ReadText(char* out, std::uint64_t n) {
    if (!ReadHead() || !why_.isEmpty()) {
        return -1;
    }
    if (encoding_ != Encoding::Utf8) {
        // converted a piece at a time, as much as is asked for
        std::string piece;
        // Repeats because a piece may decode to no text, as a single byte of UTF-16 does. It ends
        // with text in out_ or at the part's end, so a converted part never reaches the direct
        // read below.
        while (out_.size() == handed_ && !end_) {
            out_.clear();
            handed_ = 0;
            piece.resize(kPiece);
            const std::int64_t got = part_.Read(piece.data(), kPiece);
            if (got < 0) {
                return Fail(part_.Why());
            }
            // Decode is still called after a read of 0 bytes, so that a character left unfinished
            // is found.
            end_ = got == 0;
            if (!Decode(piece.data(), static_cast<std::size_t>(got), end_)) {
                return Fail(NotOf(
                    Name(), encoding_ == Encoding::Gb ? declared_ : QStringLiteral("UTF-16")));
            }
        }
    }
    // The head of a UTF-8 part goes out here too, before any direct read, which keeps the bytes in
    // order.
    if (handed_ < out_.size()) {
        const std::size_t k = static_cast<std::size_t>(
            std::min<std::uint64_t>(n, static_cast<std::uint64_t>(out_.size() - handed_)));
        std::memcpy(out, out_.data() + handed_, k);
        handed_ += k;
        if (handed_ == out_.size()) {
            out_.clear();
            handed_ = 0;
        }
        return static_cast<std::int64_t>(k);
    }
    if (end_) {
        return 0;
    }
    // Only UTF-8 comes this far, once the head is handed over. A character may be cut between two
    // reads, as utf8_ goes on from where it ended.
    const std::int64_t got = part_.Read(out, n);
    if (got < 0) {
        return Fail(part_.Why());
    }
    end_ = got == 0;
    if (!CheckUtf8(out, static_cast<std::size_t>(got), end_)) {
        return Fail(NotUtf8());
    }
    return got;
}

}  // namespace Xlsx
