/*
 * Converts between QString and GBK bytes (CP936) with iconv, and measures or cuts text by its GBK
 * length. Chars splits a string into code points and encodes each one through EncodeChar;
 * ByteLength, CutToBytes and Encode build on that list, so they agree on where a character ends.
 * Decode goes the other way, first in one piece and then, if that fails, character by character.
 * IsValidUtf8 stands apart and checks raw bytes without iconv.
 */
#include "core/GbkText.h"

#include <iconv.h>

#include <cerrno>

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
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure with -1, not with a null pointer.
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; false when any part of it cannot be converted.
    bool Convert(const QByteArray& in, QByteArray* out) {
        out->clear();
        if (!Valid()) {
            return false;
        }
        // Puts the descriptor back in its initial state, since an earlier call may have stopped in
        // the middle of a character.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = static_cast<size_t>(in.size());
        // A two-byte GBK character takes at most three bytes in UTF-8, and the other direction
        // does not grow. If the output still did not fit, iconv would fail and the result would be
        // false.
        QByteArray buffer(static_cast<qsizetype>(in.size() * 2 + 16), '\0');
        char* outPtr = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        const size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        if (rc == static_cast<size_t>(-1) || inLeft != 0) {
            return false;
        }
        // A call without input writes out whatever the converter still holds back.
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

// A descriptor carries state from call to call and must not be used by two threads at once, hence
// thread_local.
Converter& ToGbk() {
    thread_local Converter converter("CP936", "UTF-8");
    return converter;
}

Converter& FromGbk() {
    thread_local Converter converter("UTF-8", "CP936");
    return converter;
}

}  // namespace

// An empty result means that no GBK form could be produced; Encode relies on this to put its "?".
// ASCII needs no converter.
QByteArray EncodeChar(char32_t codePoint) {
    if (codePoint < 0x80) {
        return QByteArray(1, static_cast<char>(codePoint));
    }
    const QByteArray utf8 = QString::fromUcs4(&codePoint, 1).toUtf8();
    QByteArray out;
    if (!ToGbk().Convert(utf8, &out)) {
        return {};
    }
    return out;
}

std::vector<Char> Chars(const QString& text) {
    std::vector<Char> chars;
    chars.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        Char c;
        const QChar unit = text.at(i);
        // A surrogate pair becomes one entry, so no later cut can split it; a lone surrogate is
        // kept as an entry of its own.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c.codePoint = QChar::surrogateToUcs4(unit, text.at(i + 1));
            c.text = text.mid(i, 2);
            i += 2;
        } else {
            c.codePoint = unit.unicode();
            c.text = QString(unit);
            i += 1;
        }
        c.gbk = EncodeChar(c.codePoint);
        chars.push_back(std::move(c));
    }
    return chars;
}

int ByteLength(const QString& text) {
    int bytes = 0;
    for (const Char& c : Chars(text)) {
        bytes += c.Bytes();
    }
    return bytes;
}

// The result is a prefix of whole characters: the loop stops at the first one that does not fit,
// even if a shorter one follows. Counting 1 for a letter and 2 for a Chinese character, a limit of
// 4 cuts "a中文" to "a中" (3), because the next would make 5.
QString CutToBytes(const QString& text, int maxBytes) {
    if (maxBytes <= 0) {
        return {};
    }
    QString cut;
    int bytes = 0;
    for (const Char& c : Chars(text)) {
        if (bytes + c.Bytes() > maxBytes) {
            break;
        }
        bytes += c.Bytes();
        cut += c.text;
    }
    return cut;
}

// `complete` may be null; otherwise it receives false as soon as one character had to be replaced.
QByteArray Encode(const QString& text, bool* complete) {
    bool all = true;
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const Char& c : Chars(text)) {
        if (c.gbk.isEmpty()) {
            out += '?';
            all = false;
        } else {
            out += c.gbk;
        }
    }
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
        // Lead bytes run from 0x81 to 0xFE; one at the very end of the input is tried alone.
        const qsizetype len = (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
        QByteArray piece;
        if (FromGbk().Convert(bytes.mid(i, len), &piece)) {
            text += QString::fromUtf8(piece);
            i += len;
        } else {
            text += QChar(QChar::ReplacementCharacter);
            // Skipping a single byte keeps a bad lead byte from swallowing its neighbour: 0x81
            // 0x20 gives U+FFFD and a space.
            i += 1;
        }
    }
    return text;
}

// The first byte tells how many continuation bytes follow, and each of those adds six bits: E4 B8
// AD gives 0x4, 0x138, then 0x4E2D. Empty input is valid.
bool IsValidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n) {
            return false;  // the sequence is cut off by the end of the text
        }
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Smallest code point for each number of continuation bytes. It refuses overlong forms: C1
        // 81 yields 0x41, which is below 0x80. Surrogates are refused as well.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace Gbk
