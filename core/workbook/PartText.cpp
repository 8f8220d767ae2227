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
bool IsUtf16Name(std::string_view name) {
    return AnyName(name, {"UTF-16", "UTF-16LE", "UTF-16BE"});
}
bool IsGbName(std::string_view name) {
    return AnyName(name, {"GB2312", "GBK", "CP936", "GB18030"});
}

// What the XML declaration at the start of `text` says of the encoding.
struct Declaration {
    enum class Kind { None, Named, Unended };
    Kind kind = Kind::None;
    std::size_t at = 0;  // where the encoding's name stands in `text`
    std::string_view name;
};

// Reads the declaration `text` begins with, if any: its pseudo-attributes up to "?>".  `whole`
// when `text` is all the part holds: a declaration without its end is then no declaration (the
// part is no XML, as its parser finds).
Declaration ReadDeclaration(std::string_view text, bool whole) {
    Declaration d;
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

// The bytes that stop a run of those the check passes over, in each place (XmlCharacters::In):
// the C0 controls XML does not allow, the first byte of U+FFFE and U+FFFF, and what may begin a
// reference or markup whose text holds none, or end that markup.
struct Stops {
    bool at[256] = {};
};

constexpr Stops StopsAt(const char* ending) {
    Stops stops;
    for (int c = 0; c < 0x20; ++c) {
        stops.at[c] = c != '\t' && c != '\n' && c != '\r';
    }
    stops.at[0xEF] = true;
    for (const char* c = ending; *c; ++c) {
        stops.at[static_cast<unsigned char>(*c)] = true;
    }
    return stops;
}

// in the order of XmlCharacters::In
constexpr Stops kStops[] = {StopsAt("&!?"), StopsAt(""),   StopsAt("->"),
                            StopsAt("?>"),  StopsAt("]>"), StopsAt("")};

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Whether one of the eight bytes of `eight` is below `bound` (at most 0x80), or is `byte`.
bool AnyBelow(std::uint64_t eight, unsigned bound) {
    return ((eight - kOnes * bound) & ~eight & kHighs) != 0;
}
bool AnyOf(std::uint64_t eight, unsigned char byte) {
    return AnyBelow(eight ^ (kOnes * byte), 1);
}

constexpr std::string_view kComment = "--";
constexpr std::string_view kCdata = "[CDATA[";

int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

bool XmlCharacters::Fail(std::uint64_t at) {
    failed_ = true;
    fault_ = at;
    return false;
}

bool XmlCharacters::EndReference() {
    ref_ = Ref::None;
    if (nameSize_ > 0) {
        const std::string_view name(name_, nameSize_);
        return name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos";
    }
    return IsXmlChar(value_);
}

bool XmlCharacters::Reference(unsigned char c) {
    constexpr std::uint32_t kBeyond = 0x110000;
    const bool digit = c >= '0' && c <= '9';
    switch (ref_) {
        case Ref::Start:
            if (c == '#') {
                ref_ = Ref::Hash;
                return true;
            }
            ref_ = Ref::Name;
            [[fallthrough]];
        case Ref::Name:
            if (c == ';' && nameSize_ > 0) {
                return EndReference();
            }
            if (c < 'a' || c > 'z' || nameSize_ == sizeof name_) {
                return false;
            }
            name_[nameSize_++] = static_cast<char>(c);
            return true;
        case Ref::Hash:
            if (c == 'x') {
                ref_ = Ref::HexStart;
                return true;
            }
            ref_ = Ref::Decimal;
            return digit && Reference(c);
        case Ref::Decimal:
            if (c == ';') {
                return EndReference();
            }
            if (!digit) {
                return false;
            }
            // past U+10FFFF it stays beyond
            value_ = std::min<std::uint32_t>(value_ * 10 + (c - '0'), kBeyond);
            return true;
        case Ref::HexStart:
        case Ref::Hex: {
            if (c == ';' && ref_ == Ref::Hex) {
                return EndReference();
            }
            const int hex = HexDigit(c);
            if (hex < 0) {
                return false;
            }
            ref_ = Ref::Hex;
            value_ =
                std::min<std::uint32_t>(value_ * 16 + static_cast<std::uint32_t>(hex), kBeyond);
            return true;
        }
        case Ref::None:
            break;
    }
    return false;
}

bool XmlCharacters::Step(unsigned char c, unsigned char before, std::uint64_t at) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
        return Fail(at);
    }
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF
    if (special_ == 2 && (c == 0xBE || c == 0xBF)) {
        return Fail(at - 2);
    }
    special_ = c == 0xEF ? 1 : special_ == 1 && c == 0xBF ? 2 : 0;
    if (ref_ != Ref::None) {
        return Reference(c) || Fail(refAt_);
    }
    switch (in_) {
        case In::Markup:
            // outside comments, instructions and CDATA an "&" begins a reference: in a text or
            // an attribute's value, where alone XML has them
            if (c == '&') {
                ref_ = Ref::Start;
                refAt_ = at;
                value_ = 0;
                nameSize_ = 0;
            } else if (before == '<' && (c == '!' || c == '?')) {
                in_ = c == '!' ? In::Bang : In::Instruction;
                run_ = 0;
            }
            break;
        case In::Bang:
            // what follows "<!": "--" begins a comment, "[CDATA[" CDATA
            if (run_ == 0) {
                opening_ = c == '-' ? kComment : c == '[' ? kCdata : std::string_view();
            }
            if (run_ >= opening_.size() || c != static_cast<unsigned char>(opening_[run_])) {
                in_ = In::Other;
            } else if (++run_ == opening_.size()) {
                in_ = opening_ == kComment ? In::Comment : In::Cdata;
                run_ = 0;
            }
            break;
        case In::Comment:
            if (c == '>' && run_ >= 2) {
                in_ = In::Markup;
            }
            run_ = c == '-' ? static_cast<std::uint8_t>(std::min(run_ + 1, 2)) : 0;
            break;
        case In::Instruction:
            if (c == '>' && run_ > 0) {
                in_ = In::Markup;
            }
            run_ = c == '?';
            break;
        case In::Cdata:
            if (c == '>' && run_ >= 2) {
                in_ = In::Markup;
            }
            run_ = c == ']' ? static_cast<std::uint8_t>(std::min(run_ + 1, 2)) : 0;
            break;
        case In::Other:
            break;
    }
    return true;
}

bool XmlCharacters::Feed(const char* data, std::size_t size) {
    if (failed_) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // a run of bytes nothing stops, where no reference, character or "<!" is pending
        if (ref_ == Ref::None && special_ == 0 && in_ != In::Bang) {
            const Stops& stops = kStops[static_cast<int>(in_)];
            const std::size_t from = i;
            if (in_ == In::Markup) {
                // eight bytes at a time while none of them stops
                while (i + 8 <= size) {
                    std::uint64_t eight = 0;
                    std::memcpy(&eight, p + i, 8);
                    if (AnyBelow(eight, 0x20) || AnyOf(eight, '&') || AnyOf(eight, '!') ||
                        AnyOf(eight, '?') || AnyOf(eight, 0xEF)) {
                        break;
                    }
                    i += 8;
                }
            }
            while (i < size && !stops.at[p[i]]) {
                ++i;
            }
            if (i > from) {
                run_ = 0;  // a byte that ends no comment, instruction or CDATA came between
            }
            if (i == size) {
                break;
            }
        }
        if (!Step(p[i], i > 0 ? p[i - 1] : last_, offset_ + i)) {
            return false;
        }
    }
    if (size > 0) {
        last_ = p[size - 1];
    }
    offset_ += size;
    return true;
}

bool XmlCharacters::Finish() {
    if (failed_) {
        return false;
    }
    return ref_ == Ref::None || Fail(refAt_);
}

PartText::PartText(PartReader& part, std::uint64_t size) : part_(part), size_(size) {}

PartText::~PartText() = default;

const QString& PartText::Name() const {
    return part_.Name();
}

const QString& PartText::Why() const {
    return why_.isEmpty() ? part_.Why() : why_;
}

std::int64_t PartText::Fail(const QString& why) {
    why_ = why;
    out_.clear();
    handed_ = 0;
    return -1;
}

std::uint64_t PartText::MostBytes() const {
    return encoding_ == Encoding::Utf8 ? size_ : size_ + size_ / 2 + 16;
}

QString PartText::ChooseEncoding(std::string_view head) {
    const auto byte = [&head](std::size_t i) {
        return i < head.size() ? static_cast<unsigned char>(head[i]) : 0x100u;
    };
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
        if (d.kind == Declaration::Kind::Named) {
            declared_ = Latin(d.name);
        }
        if (!CheckUtf8(text.data(), text.size(), end_)) {
            return NotUtf8();
        }
        out_.assign(text);  // the byte order mark says UTF-8 alone
        return {};
    }
    if (IsUtf16Name(d.name)) {
        return NotOf(Name(), Latin(d.name));
    }
    if (!IsGbName(d.name)) {
        return NotRead(Name(), Latin(d.name));
    }
    if (marked) {
        return MarkedOtherwise(Name(), Latin(d.name));
    }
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
    headRead_ = true;
    std::string head(kHead, '\0');
    std::size_t got = 0;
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
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        i += 2;
        AppendUtf8(cp, &out_);
    }
    odd_.assign(bytes, i, std::string::npos);
    return !last || odd_.empty();
}

bool PartText::CheckUtf8(const char* data, std::size_t size, bool last) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < size) {
        if (utf8_.need == 0) {
            // a run of ASCII, eight bytes at a time
            while (i + 8 <= size) {
                std::uint64_t eight = 0;
                std::memcpy(&eight, p + i, 8);
                if (eight & 0x8080808080808080ULL) {
                    break;
                }
                i += 8;
            }
            if (i >= size) {
                break;
            }
            const unsigned char c = p[i++];
            if (c < 0x80) {
                continue;
            }
            utf8_.low = 0x80;
            utf8_.high = 0xBF;
            if (c >= 0xC2 && c <= 0xDF) {
                utf8_.need = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                utf8_.need = 2;
                // no shorter form of a character, no half of a UTF-16 pair
                utf8_.low = c == 0xE0 ? 0xA0 : 0x80;
                utf8_.high = c == 0xED ? 0x9F : 0xBF;
            } else if (c >= 0xF0 && c <= 0xF4) {
                utf8_.need = 3;
                // no shorter form, nothing beyond U+10FFFF
                utf8_.low = c == 0xF0 ? 0x90 : 0x80;
                utf8_.high = c == 0xF4 ? 0x8F : 0xBF;
            } else {
                return false;
            }
            continue;
        }
        const unsigned char c = p[i++];
        if (c < utf8_.low || c > utf8_.high) {
            return false;
        }
        utf8_.low = 0x80;
        utf8_.high = 0xBF;
        --utf8_.need;
    }
    return !last || utf8_.need == 0;
}

QString PartText::NotUtf8() const {
    return declared_.isEmpty()
               ? QStringLiteral("工作簿已损坏：部件“%1”未声明编码，内容却不是 UTF-8").arg(Name())
               : NotOf(Name(), declared_);
}

std::int64_t PartText::Read(char* out, std::uint64_t n) {
    const std::int64_t got = ReadText(out, n);
    if (got < 0) {
        return got;
    }
    if (got > 0 ? !characters_.Feed(out, static_cast<std::size_t>(got)) : !characters_.Finish()) {
        return Fail(NotWellFormed(Name(), characters_.Fault()));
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
        while (out_.size() == handed_ && !end_) {
            out_.clear();
            handed_ = 0;
            piece.resize(kPiece);
            const std::int64_t got = part_.Read(piece.data(), kPiece);
            if (got < 0) {
                return Fail(part_.Why());
            }
            end_ = got == 0;
            if (!Decode(piece.data(), static_cast<std::size_t>(got), end_)) {
                return Fail(NotOf(
                    Name(), encoding_ == Encoding::Gb ? declared_ : QStringLiteral("UTF-16")));
            }
        }
    }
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
