/*
 * Cuts one XML part into tags and texts from a sliding buffer, and turns raw XML text into the
 * characters it stands for and back. OpenPart yields an XmlStream; Next works at pos_, and Find
 * and Tag call Fill when a token runs past what is buffered. Fill drops the bytes before pos_ and
 * may move buf_, so names, texts and attributes, being views into it, hold until the next Next or
 * SkipToEnd. They stay raw until decoded. A failed Fill leaves eof_ or broken_ set, which tells
 * the end from damage.
 */
#include "core/workbook/XmlStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QByteArray>

#include "core/workbook/PartText.h"
#include "core/workbook/WellFormedXml.h"
#include "core/workbook/ZipEntry.h"

namespace Xlsx {

namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr size_t kMaxToken = 64 * 1024 * 1024;  // one tag or one text: far above any cell

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Blanks are cut at the end alone, which is where an end tag may have them: "</row >" gives "row".
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// A line end written as it is at raw[i] (a CR LF pair, or a CR alone) appended as one LF, `i` left
// on its last byte; false where raw[i] is no CR.
bool AppendLineEnd(std::string_view raw, size_t& i, std::string* out) {
    if (raw[i] != '\r') {
        return false;
    }
    if (i + 1 < raw.size() && raw[i + 1] == '\n') {
        ++i;
    }
    out->push_back('\n');
    return true;
}

// The character the reference at raw[at] gives ("&amp;", "&#115;", "&#x73;", whatever the
// leading zeros of its digits), `*end` at its ";"; 0 when it is none, or of a character XML does
// not allow (PartText refuses a part holding such a reference before it is scanned).
char32_t ReferenceAt(std::string_view raw, size_t at, size_t* end) {
    // raw[at] has to be the "&"; it is not checked here.
    size_t k = at + 1;
    if (k < raw.size() && raw[k] == '#') {
        // The "x" counts in lower case alone, as XML has it: "&#X73;" finds no digit after the "#"
        // and gives 0.
        const bool hex = k + 1 < raw.size() && raw[k + 1] == 'x';
        k += hex ? 2 : 1;
        const size_t digits = k;
        char32_t code = 0;
        for (; k < raw.size(); ++k) {
            const char d = raw[k];
            int v = -1;
            if (d >= '0' && d <= '9') {
                v = d - '0';
            } else if (hex && d >= 'a' && d <= 'f') {
                v = d - 'a' + 10;
            } else if (hex && d >= 'A' && d <= 'F') {
                v = d - 'A' + 10;
            }
            if (v < 0) {
                break;
            }
            // past U+10FFFF it stays beyond
            code = std::min<char32_t>(code * (hex ? 16 : 10) + static_cast<char32_t>(v), 0x110000);
        }
        // A reference needs at least one digit, its ";" and a character XML allows. The cap above
        // keeps a long run of digits from wrapping round 32 bits into a character that would pass
        // here.
        if (k == digits || k >= raw.size() || raw[k] != ';' || !IsXmlChar(code)) {
            return 0;
        }
        *end = k;
        return code;
    }
    // The ";" is part of each name, so "&ampx" matches none, and the last byte matched is the ";"
    // that `*end` has to point at.
    static constexpr struct {
        std::string_view name;
        char32_t code;
    } kNamed[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    for (const auto& named : kNamed) {
        if (raw.substr(k, named.name.size()) == named.name) {
            *end = k + named.name.size() - 1;
            return named.code;
        }
    }
    return 0;
}

}  // namespace

// Cuts at the first colon: "x:row" gives "row", and a name without a prefix comes back whole. The
// result is a view into the same memory as `name`.
std::string_view LocalName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The code is not checked, so the caller passes a character that may stand in UTF-8. U+20AC takes
// the third branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, the bytes E2 82 AC.
void AppendUtf8(char32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Most control characters, the surrogates, U+FFFE and U+FFFF are out. 0 is out as well, which lets
// ReferenceAt use it for "no reference".
bool IsXmlChar(char32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// References stay as they are written, "&amp;" as five characters, as the text of a CDATA section
// needs; AppendDecoded is for text where they count.
void AppendLines(std::string_view raw, std::string* out) {
    for (size_t i = 0; i < raw.size(); ++i) {
        if (!AppendLineEnd(raw, i, out)) {
            out->push_back(raw[i]);
        }
    }
}

// One pass, and what a reference gives is not read again: "&amp;lt;" becomes "&lt;", not "<". An
// "&" that begins no known reference is kept as it is.
void AppendDecoded(std::string_view raw, std::string* out) {
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // a line end written as it is; one given by a reference ("&#13;") stays a CR
        if (AppendLineEnd(raw, i, out)) {
            continue;
        }
        size_t end = 0;
        const char32_t code = c == '&' ? ReferenceAt(raw, i, &end) : 0;
        if (code == 0) {
            out->push_back(c);
            continue;
        }
        AppendUtf8(code, out);
        i = end;
    }
}

// Works in place: seven units become one, so `out` never passes `i` and nothing unread is
// overwritten. The caller cuts the text to the size returned. Reading goes on after the closing
// "_", so "_x005F_x000D_" gives "_" and then "x000D_" as it stands: the text "_x000D_", not a CR.
qsizetype DecodeEscapes(QChar* text, qsizetype size) {
    qsizetype out = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] == u'_' && i + 6 < size && text[i + 1] == u'x' && text[i + 6] == u'_') {
            char16_t code = 0;
            bool hex = true;
            for (qsizetype k = i + 2; k < i + 6 && hex; ++k) {
                const char16_t c = text[k].unicode();
                // The check comes before the narrowing: U+0141 cut to one byte would be 0x41 and
                // pass for the digit "A".
                const int digit = c < 0x80 ? HexDigitValue(static_cast<unsigned char>(c)) : -1;
                hex = digit >= 0;
                code = static_cast<char16_t>(code << 4 | (hex ? digit : 0));
            }
            if (hex) {
                text[out++] = QChar(code);
                i += 6;
                continue;
            }
        }
        text[out++] = text[i];
    }
    return out;
}

// The way back from DecodeEscapes: what XML cannot hold is written as "_xHHHH_", and text that
// already looks like such an escape is guarded so that it reads back unchanged. Bytes that are not
// sound UTF-8 come out as U+FFFD.
std::string EscapeCellText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto escape = [&out](unsigned code) {
        // Exactly the seven characters of "_x0001_" and the closing NUL, so a code may have four
        // hex digits at most; the calls below pass none above 0xFFFF.
        char buf[8];
        std::snprintf(buf, sizeof buf, "_x%04X_", code);
        out += buf;
    };
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                escape(c);
            } else if (c == '_' && i + 6 < n && utf8[i + 1] == 'x' && utf8[i + 6] == '_' &&
                       std::all_of(utf8.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                                   utf8.begin() + static_cast<std::ptrdiff_t>(i) + 6, [](char d) {
                                       return HexDigitValue(static_cast<unsigned char>(d)) >= 0;
                                   })) {
                // Only the "_" is replaced and the loop moves one byte on, so the rest is copied
                // as it is: "_x000D_" becomes "_x005F_x000D_".
                out += "_x005F_";
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // a character of several bytes, as UTF-8 has them
        const Utf8Lead lead = Utf8LeadOf(c);
        // The bytes that must follow the first one. A character cut off by the end of the text
        // fails the bound in the next line, before any of its bytes is read.
        const auto need = static_cast<std::size_t>(lead.follow);
        bool sound = need > 0 && i + need < n;
        for (std::size_t k = 1; sound && k <= need; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            // The second byte is held to the range its lead gives, later ones to 80..BF.
            sound = b >= (k == 1 ? lead.low : 0x80) && b <= (k == 1 ? lead.high : 0xBF);
        }
        if (!sound) {
            out += "\xEF\xBF\xBD";  // U+FFFD for the byte that begins no character
            // One byte is passed, not the length the lead claimed, so a sound character right
            // behind a broken one is kept.
            ++i;
            continue;
        }
        const auto second = static_cast<unsigned char>(utf8[i + 1]);
        // 0 for a character of two bytes, as the byte at i + 2 may lie past the end of the text.
        const auto third = need >= 2 ? static_cast<unsigned char>(utf8[i + 2]) : 0;
        // EF BF BE and EF BF BF are U+FFFE and U+FFFF: sound UTF-8, but no characters of XML, so
        // they are escaped like the control characters.
        if (c == 0xEF && second == 0xBF && third >= 0xBE) {
            escape(third == 0xBE ? 0xFFFEu : 0xFFFFu);
        } else {
            out.append(utf8.data() + i, need + 1);
        }
        i += need + 1;
    }
    return out;
}

// Text without "_x" is returned as it came, without a copy of its characters. Otherwise data()
// detaches `out`, so the caller's string is not changed by the work in place.
QString DecodeEscapes(const QString& text) {
    if (!text.contains(QStringLiteral("_x"))) {
        return text;
    }
    QString out = text;
    out.truncate(DecodeEscapes(out.data(), out.size()));
    return out;
}

// partText_ is given a reference to *part_, so part_ has to stand before it in the class: members
// are initialised in the order they are declared.
XmlStream::XmlStream(std::unique_ptr<PartReader> part, std::uint64_t size)
    : part_(std::move(part)), partText_(std::make_unique<PartText>(*part_, size)) {}

// Defined here and not in the class because a unique_ptr needs the complete type of what it
// deletes.
XmlStream::~XmlStream() = default;

// A refusal of the stream's own (a document type, a token too long) goes before the reason the
// text reader gives.
const QString& XmlStream::Damage() const {
    return refusal_.isEmpty() ? partText_->Why() : refusal_;
}

// Reads the rest without cutting it into tokens, so that damage found as late as the end of the
// part still comes out. With pos_ at the buffer's end each Fill drops everything held, so memory
// stays at about one chunk.
bool XmlStream::SkipToEnd() {
    while (!eof_) {
        pos_ = buf_.size();
        if (!Fill() && !eof_) {
            return false;
        }
    }
    return !broken_;
}

XmlStream::Token XmlStream::Next() {
    // the views of the last token may point into memory a refill frees
    name_ = {};
    text_ = {};
    attrs_ = {};
    for (;;) {
        if (pos_ >= buf_.size() && !Fill()) {
            return eof_ && !broken_ ? Token::Done : Token::Broken;
        }
        if (buf_[pos_] != '<') {
            size_t lt = 0;
            if (!Find(pos_, "<", &lt)) {
                if (broken_) {
                    return Token::Broken;
                }
                lt = buf_.size();  // text at the end of the part
            }
            // Taken after Find, which may have refilled: pos_ and `lt` both count in the buffer as
            // it is now.
            text_ = std::string_view(buf_).substr(pos_, lt - pos_);
            pos_ = lt;
            return Token::Text;
        }
        const std::string_view rest = std::string_view(buf_).substr(pos_);
        // Nine bytes are the length of "<![CDATA[", the longest beginning told apart below along
        // with "<!DOCTYPE". `rest` may dangle after the Fill, so the loop starts again; at the end
        // of the part a shorter rest, such as "</a>", goes on.
        if (rest.size() < 9 && !eof_) {
            if (!Fill() && broken_) {
                return Token::Broken;
            }
            continue;
        }
        if (rest.rfind("<!--", 0) == 0 || rest.rfind("<?", 0) == 0) {
            size_t end = 0;
            // Kept in a variable because Find may refill the buffer, after which `rest` must not
            // be read.
            const bool comment = rest[1] == '!';
            // its end is looked for after its beginning: "<!-->" and "<?>" end nothing
            if (!Find(pos_ + (comment ? 4 : 2), comment ? "-->" : "?>", &end)) {
                return Token::Broken;
            }
            // Nothing is returned for what is skipped, so the text before and after a comment
            // comes as two Text tokens, which the caller has to join.
            pos_ = end + (comment ? 3 : 2);
            continue;
        }
        if (rest.rfind("<![CDATA[", 0) == 0) {
            size_t end = 0;
            if (!Find(pos_, "]]>", &end)) {
                return Token::Broken;
            }
            cdata_ = true;
            // Nine bytes of opening are left out: in "<![CDATA[a<b]]>" `end` is 12 past pos_,
            // which leaves the three bytes "a<b".
            text_ = std::string_view(buf_).substr(pos_ + 9, end - pos_ - 9);
            pos_ = end + 3;
            return Token::Text;
        }
        if (rest.rfind("<!", 0) == 0) {
            // a document type declaration: no workbook part has one
            if (rest.rfind("<!DOCTYPE", 0) == 0) {
                refusal_ = DoctypeRefusal(part_->Name());
            }
            return Token::Broken;
        }
        return Tag();
    }
}

namespace {

// Walks the attributes written in `attributes` (name="value" or name='value', blanks around "="
// allowed), in order: `each(name, raw value)` for each until it returns false.
template <typename Each>
void WalkAttributes(std::string_view attributes, Each&& each) {
    const std::string_view body = attributes;
    size_t k = 0;
    while (k < body.size()) {
        while (k < body.size() && IsSpace(body[k])) {
            ++k;
        }
        const size_t nameStart = k;
        while (k < body.size() && body[k] != '=' && !IsSpace(body[k])) {
            ++k;
        }
        const std::string_view name = body.substr(nameStart, k - nameStart);
        while (k < body.size() && (IsSpace(body[k]) || body[k] == '=')) {
            ++k;
        }
        // An attribute without a quoted value ends the walk, and those after it are not seen.
        if (k >= body.size() || (body[k] != '"' && body[k] != '\'')) {
            return;
        }
        // The value ends at the same kind of quote that began it, so 'a"b' keeps its inner quote.
        const size_t close = body.find(body[k], k + 1);
        if (close == std::string_view::npos) {
            return;
        }
        if (!each(name, body.substr(k + 1, close - k - 1))) {
            return;
        }
        k = close + 1;
    }
}

}  // namespace

// Gives the first match as a raw view, its references not yet decoded. The name is compared whole,
// prefix included, and `*value` is left alone when there is no match.
bool FindAttribute(std::string_view attributes, std::string_view name, std::string_view* value) {
    bool found = false;
    WalkAttributes(attributes, [&](std::string_view n, std::string_view raw) {
        if (n != name) {
            return true;
        }
        *value = raw;
        found = true;
        return false;
    });
    return found;
}

void AppendAttributeValue(std::string_view raw, std::string* out) {
    if (raw.find_first_of("\t\n\r") == std::string_view::npos) {
        AppendDecoded(raw, out);
        return;
    }
    // the blanks first, as XML reads a value before its references: a line end given by a
    // reference ("&#10;") stays one
    std::string blanked;
    blanked.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A CR LF pair counts as one line end and gives one blank, not two.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            ++i;
        }
        blanked.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
    }
    AppendDecoded(blanked, out);
}

// All values are found in one walk, which stops once none is left to find. An absent attribute
// ends as "" with `found` false, so entries can be used again for the next tag. Each name should
// stand once in `wanted`, as an attribute fills the first entry that matches and no other.
void XmlStream::Attributes(WantedAttribute* wanted, size_t count) const {
    size_t left = count;
    for (size_t i = 0; i < count; ++i) {
        wanted[i].found = false;
        wanted[i].value.clear();
    }
    // the quotes are balanced, as the tag's end was found outside them
    WalkAttributes(attrs_, [&](std::string_view name, std::string_view raw) {
        for (size_t i = 0; i < count; ++i) {
            // the length and the first letter first: most attributes of a tag are not asked for
            const std::string_view want = wanted[i].name;
            if (!wanted[i].found && name.size() == want.size() && !name.empty() &&
                name[0] == want[0] && name == want) {
                wanted[i].found = true;
                AppendAttributeValue(raw, &wanted[i].value);
                --left;
                break;
            }
        }
        return left > 0;
    });
}

// Unlike FindAttribute, decodes the value, and empties `*value` when the attribute is absent.
bool XmlStream::Attr(std::string_view name, std::string* value) const {
    WantedAttribute wanted{name};
    Attributes(&wanted, 1);
    *value = std::move(wanted.value);
    return wanted.found;
}

XmlStream::Token XmlStream::Tag() {
    // the end of the tag: the first ">" outside quotes
    size_t i = pos_ + 1;
    char quote = 0;
    for (;;) {
        if (i >= buf_.size()) {
            // Fill moves the tag to the buffer's start, so the place is kept as a distance from
            // pos_; `quote` carries over, and a value may run across two pieces.
            const size_t offset = i - pos_;
            if (!Fill()) {
                return Token::Broken;
            }
            i = pos_ + offset;
            continue;
        }
        const char c = buf_[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
        ++i;
    }
    const std::string_view tag = std::string_view(buf_).substr(pos_ + 1, i - pos_ - 1);
    // The tag's bytes stay in buf_ until the next Fill, so the views set below remain good
    // although pos_ is past them.
    pos_ = i + 1;
    cdata_ = false;
    attrs_ = {};
    if (!tag.empty() && tag[0] == '/') {
        name_ = Trim(tag.substr(1));
        return Token::End;
    }
    // For <c r="A1"/> the "/" is cut off first, leaving the name "c" and the attributes ' r="A1"'.
    // The caller gets Empty alone, with no End to follow.
    const bool empty = !tag.empty() && tag.back() == '/';
    const std::string_view body = empty ? tag.substr(0, tag.size() - 1) : tag;
    size_t k = 0;
    while (k < body.size() && !IsSpace(body[k])) {
        ++k;
    }
    name_ = body.substr(0, k);
    attrs_ = body.substr(k);
    if (name_.empty()) {
        return Token::Broken;
    }
    return empty ? Token::Empty : Token::Start;
}

// `from` may not lie before pos_. On success `*at` counts in the buffer after any refill, so
// indexes taken before the call are stale; on failure eof_ or broken_ tells why.
bool XmlStream::Find(size_t from, const char* what, size_t* at) {
    const size_t len = std::strlen(what);
    // where to search from, counted from pos_: a refill moves what is kept to the buffer's start
    size_t searched = from - pos_;
    for (;;) {
        const size_t found = buf_.find(what, pos_ + searched);
        if (found != std::string::npos) {
            *at = found;
            return true;
        }
        // what was searched need not be searched again, but for a match that a new piece
        // completes
        const size_t tail = buf_.size() >= len ? buf_.size() - len + 1 : 0;
        searched = std::max(tail, pos_ + searched) - pos_;
        if (!Fill()) {
            return false;
        }
    }
}

// False both at the end of the part and on a failure; callers look at eof_ and broken_ to tell
// them apart. After it any index into buf_ has to be worked out again from pos_, now 0.
bool XmlStream::Fill() {
    if (eof_ || broken_) {
        return false;
    }
    buf_.erase(0, pos_);
    pos_ = 0;
    // What is left after the erase is the token still unfinished, so the limit is on one token and
    // not on the part. It is checked before reading, so the buffer ends at most one chunk above
    // it.
    if (buf_.size() > kMaxToken) {
        refusal_ = QStringLiteral("工作簿过大：部件“%1”中有一个标记或一段文字超过 %2 MB")
                       .arg(part_->Name())
                       .arg(kMaxToken >> 20);
        broken_ = true;
        return false;
    }
    const size_t old = buf_.size();
    buf_.resize(old + kChunk);
    // a part that is not what its entry claims fails here, at the latest at its end
    const std::int64_t got = partText_->Read(buf_.data() + old, kChunk);
    if (got < 0) {
        broken_ = true;
        buf_.resize(old);
        return false;
    }
    // Cut back to the bytes really read, or the scan would take the zeros resize put there for
    // text.
    buf_.resize(old + static_cast<size_t>(got));
    if (got == 0) {
        eof_ = true;
        return false;
    }
    return true;
}

// Null with the reason in `*why` when the entry's size is not plausible or it cannot be opened.
// The size is checked before any data is read, then handed to both the reader and the stream.
std::unique_ptr<XmlStream> OpenPart(zip_t* zip, std::uint64_t packageSize, const QString& part,
                                    QString* why) {
    const QByteArray name = part.toUtf8();
    zip_uint64_t size = 0;
    const QString implausible = PlausibleEntrySize(zip, packageSize, name.constData(), &size);
    if (!implausible.isEmpty()) {
        *why = implausible;
        return nullptr;
    }
    auto reader = std::make_unique<PartReader>(zip, part, size);
    if (!reader->IsOpen()) {
        *why = reader->Why();
        return nullptr;
    }
    return std::make_unique<XmlStream>(std::move(reader), size);
}

}  // namespace Xlsx
