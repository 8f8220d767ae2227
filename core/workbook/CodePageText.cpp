/*
 * Turns the bytes of one code page into a QString through iconv. Choose opens a converter to
 * UTF-16LE, which the object owns until another replaces it or the destructor closes it. Decode
 * runs that converter over a whole text and joins its output bytes into characters. The converter
 * carries shift state between calls, so Decode resets it first.
 */
#include "core/workbook/CodePageText.h"

#include <cerrno>
#include <string>

#include <iconv.h>

#include <QByteArray>

namespace Xlsx {

namespace {

const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

iconv_t Opened(void* cd) {
    return static_cast<iconv_t>(cd);
}

}  // namespace

// cd_ must hold kNone before Choose runs, because Choose calls Close, which reads it.
CodePageText::CodePageText() : cd_(kNone) {
    (void)Choose(1252);
}

CodePageText::~CodePageText() {
    Close();
}

void CodePageText::Close() {
    if (Opened(cd_) != kNone) {
        iconv_close(Opened(cd_));
        cd_ = kNone;
    }
}

bool CodePageText::Choose(int codePage) {
    QByteArray name = QByteArrayLiteral("CP") + QByteArray::number(codePage);
    if (codePage == 10000 || codePage == 32768) {
        name = QByteArrayLiteral("MACINTOSH");
    } else if (codePage == 32769) {
        name = QByteArrayLiteral("CP1252");
    } else if (codePage == 65001) {
        name = QByteArrayLiteral("UTF-8");
    } else if (codePage == 1200) {
        return false;
    }
    // Naming the byte order keeps iconv from writing a byte order mark ahead of the text.
    const iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == kNone) {
        return false;
    }
    // Closed only once the new converter is open, so a failed Choose leaves the old one working.
    Close();
    cd_ = cd;
    codePage_ = codePage;
    return true;
}

bool CodePageText::Decode(QByteArrayView bytes, QString* out) {
    out->clear();
    if (Opened(cd_) == kNone) {
        return false;
    }
    iconv(Opened(cd_), nullptr, nullptr, nullptr, nullptr);
    // a byte gives one UTF-16 unit as a rule: room for two, grown when a converter gives more
    std::string units(static_cast<size_t>(bytes.size()) * 4 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    size_t done = 0;
    for (;;) {
        char* outAt = units.data() + done;
        size_t outLeft = units.size() - done;
        const size_t rc = iconv(Opened(cd_), &in, &inLeft, &outAt, &outLeft);
        done = units.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) {
            break;
        }
        if (errno != E2BIG) {
            return false;  // a sequence that is not of the code page, or one cut short
        }
        // iconv has already moved `in` and `inLeft` past what it converted, so the next round
        // continues there; `outAt` is taken afresh because resizing may move the buffer.
        units.resize(units.size() * 2);
    }
    char* outAt = units.data() + done;
    size_t outLeft = units.size() - done;
    // A stateful converter may still hold back output, which this call without input writes out.
    if (iconv(Opened(cd_), nullptr, nullptr, &outAt, &outLeft) == static_cast<size_t>(-1)) {
        return false;
    }
    done = units.size() - outLeft;
    out->resize(static_cast<qsizetype>(done / 2));
    // Low byte first: 0x16 0x04 gives U+0416.
    for (size_t i = 0; i + 1 < done; i += 2) {
        (*out)[static_cast<qsizetype>(i / 2)] =
            QChar(static_cast<char16_t>(static_cast<unsigned char>(units[i]) |
                                        (static_cast<unsigned char>(units[i + 1]) << 8)));
    }
    return true;
}

}  // namespace Xlsx
