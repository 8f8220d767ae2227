#pragma once
// Text measured the way the books' field limits are defined: in bytes of the GBK (code page 936)
// encoding.  A Chinese character counts 2 bytes, ASCII 1; a character that GBK cannot encode
// counts 2 bytes as well.  Cuts never split a character.  Text is held as QString (UTF-8 in files
// and databases); measuring and encoding read a table of every character's GBK code made once
// with iconv, and old files are read with iconv.

#include <string>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Gbk {

// One character of a text: its Unicode code point, its own text (one or two UTF-16 units) and
// its GBK bytes (empty when GBK has no code for it).
struct Char {
    char32_t codePoint = 0;
    QString text;
    QByteArray gbk;
    // Bytes the character counts: the GBK length, or 2 when it has no GBK code.
    int Bytes() const { return gbk.isEmpty() ? 2 : static_cast<int>(gbk.size()); }
};

// The GBK code of one code point as a number: the byte of a one-byte code (ASCII, and 0x80 for
// the euro sign), lead byte * 256 + trail byte of a two-byte code (0x8140 and above), and -1
// when GBK cannot encode it (every code point beyond the Basic Multilingual Plane, a lone
// surrogate).  Read from a table made once for the whole program, safe from any thread.
int Code(char32_t codePoint);

// The GBK bytes of one code point; empty when GBK cannot encode it.
QByteArray EncodeChar(char32_t codePoint);

// Walks `text` character by character (surrogate pairs stay together).
std::vector<Char> Chars(const QString& text);

// Length of `text` in GBK bytes.
int ByteLength(const QString& text);

// The longest beginning of `text` whose length is at most `maxBytes` GBK bytes; a character that
// would cross the limit is left out whole.  A negative limit gives the empty text.
QString CutToBytes(const QString& text, int maxBytes);

// GBK bytes of the whole text; a character without a GBK code becomes "?" and clears `*complete`.
QByteArray Encode(const QString& text, bool* complete = nullptr);

// Text of GBK bytes; a byte sequence that is not GBK becomes U+FFFD.
QString Decode(const QByteArray& bytes);

// GBK (code page 936, of which GB2312 is a part) or GB18030 bytes decoded into UTF-8 a piece at
// a time, as a file is read: the bytes of a character cut between two pieces are kept until the
// next piece completes them.  Decode reads through it.
class Decoder {
public:
    enum class Form { Gbk, Gb18030 };
    // What a byte sequence that is not of the encoding gives: U+FFFD for each byte it cannot
    // read, or a failure.
    enum class Invalid { Replace, Fail };

    explicit Decoder(Form form = Form::Gbk, Invalid invalid = Invalid::Replace);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Appends the UTF-8 of `bytes` to `*utf8`, keeping the bytes of a character they end inside
    // for the next piece.  False (Invalid::Fail) when a sequence is not of the encoding, or when
    // the system cannot convert from it; `*utf8` then holds what was read before it.
    bool Feed(QByteArrayView bytes, std::string* utf8);
    // The end of the text: the bytes of a character left unfinished are not of the encoding.
    // The decoder is then ready for another text.
    bool Finish(std::string* utf8);

private:
    // Converts `in`; `last` when no more bytes follow it.
    bool Convert(QByteArrayView in, bool last, std::string* utf8);

    void* cd_;  // iconv_t
    Invalid invalid_;
    std::string pending_;  // the first bytes of a character the last piece ended inside
};

// True when `bytes` are well-formed UTF-8 (an empty text is).
bool IsValidUtf8(const QByteArray& bytes);

}  // namespace Gbk
