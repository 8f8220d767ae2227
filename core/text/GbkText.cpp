#include "core/text/GbkText.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include <QByteArrayView>

namespace Gbk {
namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; false when any part of it cannot be converted.
    bool Convert(const QByteArray& in, QByteArray* out) {
        out->clear();
        if (!Valid()) {
            return false;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = static_cast<size_t>(in.size());
        QByteArray buffer(static_cast<qsizetype>(in.size() * 2 + 16), '\0');
        char* outPtr = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        const size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        if (rc == static_cast<size_t>(-1) || inLeft != 0) {
            return false;
        }
        if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            return false;
        }
        buffer.truncate(buffer.size() - static_cast<qsizetype>(outLeft));
        *out = buffer;
        return true;
    }

private:
    iconv_t cd_;
};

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

Converter& FromGbk() {
    thread_local Converter converter("UTF-8", "CP936");
    return converter;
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
    QByteArray utf8;
    if (FromGbk().Convert(bytes, &utf8)) {
        return QString::fromUtf8(utf8);
    }
    // Decode piecewise: ASCII bytes stand for themselves, a lead byte takes its trail byte,
    // anything that does not convert becomes U+FFFD.
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b < 0x80) {
            text += QChar(b);
            ++i;
            continue;
        }
        const qsizetype len = (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
        QByteArray piece;
        if (FromGbk().Convert(bytes.mid(i, len), &piece)) {
            text += QString::fromUtf8(piece);
            i += len;
        } else {
            text += QChar(QChar::ReplacementCharacter);
            i += 1;
        }
    }
    return text;
}

bool IsValidUtf8(const QByteArray& bytes) {
    return QByteArrayView(bytes).isValidUtf8();
}

}  // namespace Gbk
