#include "core/text/GbkText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <QByteArrayView>

namespace Gbk {
namespace {

// The GBK code of every code point of the Basic Multilingual Plane (no other has one), made once
// for the whole program with one conversion per code point: 0 none, below 0x100 a one-byte code
// (only the euro sign, 0x80, above ASCII), else lead byte * 256 + trail byte.
class CodeTable {
public:
    CodeTable() : codes_(0x10000, 0) {
        for (char32_t cp = 0; cp < 0x80; ++cp) {
            codes_[cp] = static_cast<std::uint16_t>(cp);
        }
        const iconv_t cd = iconv_open("CP936", "UTF-8");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            return;
        }
        for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) {
                continue;  // a lone surrogate is no character
            }
            char in[3];
            size_t inLeft = 0;
            if (cp < 0x800) {
                in[0] = static_cast<char>(0xC0 | (cp >> 6));
                in[1] = static_cast<char>(0x80 | (cp & 0x3F));
                inLeft = 2;
            } else {
                in[0] = static_cast<char>(0xE0 | (cp >> 12));
                in[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                in[2] = static_cast<char>(0x80 | (cp & 0x3F));
                inLeft = 3;
            }
            char out[8];
            char* inPtr = in;
            char* outPtr = out;
            size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
                inLeft != 0 ||
                iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
                continue;
            }
            const auto* bytes = reinterpret_cast<const unsigned char*>(out);
            const size_t length = sizeof out - outLeft;
            if (length == 1) {
                codes_[cp] = bytes[0];
            } else if (length == 2) {
                codes_[cp] = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
            }
        }
        iconv_close(cd);
    }

    int Code(char32_t cp) const {
        if (cp > 0xFFFF) {
            return -1;
        }
        if (cp == 0) {
            return 0;
        }
        const std::uint16_t code = codes_[cp];
        return code == 0 ? -1 : code;
    }

private:
    std::vector<std::uint16_t> codes_;
};

const CodeTable& Codes() {
    static const CodeTable table;
    return table;
}

// Bytes a GBK code counts (see Code).
int CodeBytes(int code) {
    return code < 0 ? 2 : code < 0x100 ? 1 : 2;
}

// Calls `f(codePoint, units)` for each character of `text`, a surrogate pair as one character.
template <typename F>
void ForEachChar(const QString& text, F f) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            if (!f(QChar::surrogateToUcs4(unit, text.at(i + 1)), 2)) {
                return;
            }
            i += 2;
        } else {
            if (!f(char32_t(unit.unicode()), 1)) {
                return;
            }
            i += 1;
        }
    }
}

}  // namespace

int Code(char32_t codePoint) {
    return Codes().Code(codePoint);
}

QByteArray EncodeChar(char32_t codePoint) {
    const int code = Code(codePoint);
    if (code < 0) {
        return {};
    }
    if (code < 0x100) {
        return QByteArray(1, static_cast<char>(code));
    }
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return QByteArray(bytes, 2);
}

std::vector<Char> Chars(const QString& text) {
    std::vector<Char> chars;
    chars.reserve(static_cast<size_t>(text.size()));
    qsizetype at = 0;
    ForEachChar(text, [&](char32_t cp, qsizetype units) {
        Char c;
        c.codePoint = cp;
        c.text = text.mid(at, units);
        c.gbk = EncodeChar(cp);
        chars.push_back(std::move(c));
        at += units;
        return true;
    });
    return chars;
}

int ByteLength(const QString& text) {
    int bytes = 0;
    ForEachChar(text, [&bytes](char32_t cp, qsizetype) {
        bytes += CodeBytes(Code(cp));
        return true;
    });
    return bytes;
}

QString CutToBytes(const QString& text, int maxBytes) {
    if (maxBytes <= 0) {
        return {};
    }
    int bytes = 0;
    qsizetype units = 0;
    ForEachChar(text, [&](char32_t cp, qsizetype length) {
        const int size = CodeBytes(Code(cp));
        if (bytes + size > maxBytes) {
            return false;
        }
        bytes += size;
        units += length;
        return true;
    });
    return text.left(units);
}

QByteArray Encode(const QString& text, bool* complete) {
    bool all = true;
    QByteArray out;
    out.reserve(text.size() * 2);
    ForEachChar(text, [&](char32_t cp, qsizetype) {
        const int code = Code(cp);
        if (code < 0) {
            out += '?';
            all = false;
        } else if (code < 0x100) {
            out += static_cast<char>(code);
        } else {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
        return true;
    });
    if (complete) {
        *complete = all;
    }
    return out;
}

QString Decode(const QByteArray& bytes) {
    // one decoder a thread, opened on first use: Finish leaves it ready for the next text
    thread_local Decoder decoder;
    std::string utf8;
    decoder.Feed(bytes, &utf8);
    decoder.Finish(&utf8);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

namespace {

// U+FFFD in UTF-8: what Invalid::Replace gives for a byte it cannot read.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

iconv_t Opened(void* cd) {
    return static_cast<iconv_t>(cd);
}

}  // namespace

Decoder::Decoder(Form form, Invalid invalid)
    : cd_(iconv_open("UTF-8", form == Form::Gbk ? "CP936" : "GB18030")), invalid_(invalid) {}

Decoder::~Decoder() {
    if (Opened(cd_) != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(Opened(cd_));
    }
}

bool Decoder::Feed(QByteArrayView bytes, std::string* utf8) {
    if (pending_.empty()) {
        return Convert(bytes, false, utf8);
    }
    // a character cut between the pieces (three bytes at most are kept): its first bytes and the
    // piece's first, converted together, then the rest of the piece where they end
    const size_t before = pending_.size();
    std::string joined = std::move(pending_);
    pending_.clear();
    joined.append(bytes.data(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), 8)));
    if (!Convert(QByteArrayView(joined.data(), static_cast<qsizetype>(joined.size())), false,
                 utf8)) {
        return false;
    }
    const size_t used = joined.size() - pending_.size();
    if (used < before) {
        return true;  // a piece too short to end the character: all of it is kept
    }
    pending_.clear();
    return Convert(bytes.sliced(static_cast<qsizetype>(used - before)), false, utf8);
}

bool Decoder::Finish(std::string* utf8) {
    const std::string rest = std::move(pending_);
    pending_.clear();
    const bool read =
        Convert(QByteArrayView(rest.data(), static_cast<qsizetype>(rest.size())), true, utf8);
    if (Opened(cd_) != reinterpret_cast<iconv_t>(-1)) {
        iconv(Opened(cd_), nullptr, nullptr, nullptr, nullptr);
    }
    return read;
}

bool Decoder::Convert(QByteArrayView in, bool last, std::string* utf8) {
    if (Opened(cd_) == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = static_cast<size_t>(in.size());
    while (inLeft > 0) {
        // a byte gives at most three bytes of UTF-8, the replacement character included
        const size_t start = utf8->size();
        utf8->resize(start + inLeft * 3 + 8);
        char* outPtr = utf8->data() + start;
        size_t outLeft = utf8->size() - start;
        const size_t rc = iconv(Opened(cd_), &inPtr, &inLeft, &outPtr, &outLeft);
        utf8->resize(utf8->size() - outLeft);
        if (rc != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == EINVAL && !last) {
            // the piece ends inside a character
            pending_.assign(inPtr, inLeft);
            return true;
        }
        if (errno == E2BIG) {
            continue;
        }
        // not of the encoding (EILSEQ), or a character the text ends inside (EINVAL)
        if (invalid_ == Invalid::Fail) {
            return false;
        }
        utf8->append(kReplacement);
        ++inPtr;
        --inLeft;
        iconv(Opened(cd_), nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

bool IsValidUtf8(const QByteArray& bytes) {
    return QByteArrayView(bytes).isValidUtf8();
}

}  // namespace Gbk
