#include "core/text/MyStrUtils.h"

#include <vector>

#include <QHash>

#include "core/text/GbkText.h"
#include "core/text/SearchCodeTables.h"

namespace {

// The characters of a text that begin within its first 500 GBK bytes.
std::vector<Gbk::Char> SeenChars(const QString& s) {
    std::vector<Gbk::Char> chars = Gbk::Chars(s);
    int offset = 0;
    size_t seen = 0;
    while (seen < chars.size() && offset < kMbcsByteLimit) {
        offset += chars[seen].Bytes();
        ++seen;
    }
    chars.resize(seen);
    return chars;
}

// The characters MbcsCopy(s, index, count) gives, with their codes.
std::vector<Gbk::Char> CopiedChars(const QString& s, int index, int count) {
    std::vector<Gbk::Char> chars = SeenChars(s);
    const int n = static_cast<int>(chars.size());
    if (index < 1) {
        index = 1;
    }
    const int remainder = n - index + 1;
    if (count < 1 || count > remainder) {
        count = remainder;
    }
    if (count <= 0) {
        return {};
    }
    chars.erase(chars.begin() + (index - 1 + count), chars.end());
    chars.erase(chars.begin(), chars.begin() + (index - 1));
    return chars;
}

// GB2312 places its level-1 characters in pinyin order; 23 contiguous ranges of codes give the
// initial of every code from 45217 to 55289.
struct PinyinRange {
    unsigned last;
    char letter;
};
constexpr unsigned kLevel1First = 45217;  // 0xB0A1 啊
constexpr unsigned kLevel1Last = 55289;   // 0xD7F9 座
constexpr PinyinRange kLevel1Ranges[] = {
    {45252, 'a'}, {45760, 'b'}, {46317, 'c'}, {46825, 'd'}, {47009, 'e'}, {47296, 'f'},
    {47613, 'g'}, {48118, 'h'}, {49061, 'j'}, {49323, 'k'}, {49895, 'l'}, {50370, 'm'},
    {50613, 'n'}, {50621, 'o'}, {50905, 'p'}, {51386, 'q'}, {51445, 'r'}, {52217, 's'},
    {52697, 't'}, {52979, 'w'}, {53688, 'x'}, {54480, 'y'}, {55289, 'z'},
};

// Character to letter, built once from the tables in search order: a character standing in
// several tables keeps the letter of the first.
QHash<char32_t, char> BuildLookup(const char* const* tables, int count, const char* letters) {
    QHash<char32_t, char> lookup;
    for (int t = 0; t < count; ++t) {
        const QString text = QString::fromUtf8(tables[t]);
        for (const char32_t cp : text.toUcs4()) {
            if (!lookup.contains(cp)) {
                lookup.insert(cp, letters[t]);
            }
        }
    }
    return lookup;
}

const QHash<char32_t, char>& PinyinLookup() {
    static const QHash<char32_t, char> lookup =
        BuildLookup(SearchCodeTables::kPinyinTables, SearchCodeTables::kPinyinTableCount,
                    SearchCodeTables::kPinyinLetters);
    return lookup;
}

const QHash<char32_t, char>& WubiLookup() {
    static const QHash<char32_t, char> lookup =
        BuildLookup(SearchCodeTables::kWubiTables, SearchCodeTables::kWubiTableCount,
                    SearchCodeTables::kWubiKeys);
    return lookup;
}

char PinyinLetter(unsigned code, char32_t codePoint);

// A single-byte character passes with A to Z lowered.
QString LoweredSingle(const Gbk::Char& c) {
    if (c.codePoint >= 'A' && c.codePoint <= 'Z') {
        return QString(QChar(static_cast<char16_t>(c.codePoint - 'A' + 'a')));
    }
    return c.text;
}

bool IsSingleByte(const Gbk::Char& c) {
    return c.gbk.size() == 1;
}

unsigned GbkCode(const Gbk::Char& c) {
    if (c.gbk.size() != 2) {
        return 0;
    }
    return static_cast<unsigned char>(c.gbk.at(0)) * 256u + static_cast<unsigned char>(c.gbk.at(1));
}

QString PyOf(const Gbk::Char& c) {
    if (IsSingleByte(c)) {
        return LoweredSingle(c);
    }
    return QString(QLatin1Char(PinyinLetter(GbkCode(c), c.codePoint)));
}

QString WbOf(const Gbk::Char& c) {
    if (IsSingleByte(c)) {
        return LoweredSingle(c);
    }
    if (c.gbk.isEmpty()) {
        return QStringLiteral("z");
    }
    const auto it = WubiLookup().constFind(c.codePoint);
    return QString(QLatin1Char(it == WubiLookup().constEnd() ? 'z' : *it));
}

QString PyCodeOf(const std::vector<Gbk::Char>& chars) {
    QString code;
    for (const Gbk::Char& c : chars) {
        code += PyOf(c);
    }
    return code;
}

QString WbCodeOf(const std::vector<Gbk::Char>& chars) {
    QString code;
    for (const Gbk::Char& c : chars) {
        code += WbOf(c);
    }
    return code;
}

}  // namespace

namespace {

char PinyinLetter(unsigned code, char32_t codePoint) {
    if (code >= kLevel1First && code <= kLevel1Last) {
        for (const PinyinRange& range : kLevel1Ranges) {
            if (code <= range.last) {
                return range.letter;
            }
        }
    }
    if (code == 0) {
        return 'z';  // no GBK code
    }
    const auto it = PinyinLookup().constFind(codePoint);
    return it == PinyinLookup().constEnd() ? 'z' : *it;
}

}  // namespace

char PinyinLetterOfGbkCode(unsigned code) {
    QByteArray bytes;
    bytes.append(static_cast<char>((code >> 8) & 0xFF));
    bytes.append(static_cast<char>(code & 0xFF));
    const QList<uint> cps = Gbk::Decode(bytes).toUcs4();
    return PinyinLetter(code, cps.size() == 1 ? cps.front() : 0);
}

QString MbcsCharAt(const QString& s, int index) {
    const std::vector<Gbk::Char> chars = SeenChars(s);
    if (index < 1 || index > static_cast<int>(chars.size())) {
        return {};
    }
    return chars[static_cast<size_t>(index - 1)].text;
}

QString MbcsCopy(const QString& s, int index, int count) {
    QString out;
    for (const Gbk::Char& c : CopiedChars(s, index, count)) {
        out += c.text;
    }
    return out;
}

QString GetCharPy(const QString& ch) {
    const std::vector<Gbk::Char> chars = Gbk::Chars(ch);
    return chars.empty() ? QString() : PyOf(chars.front());
}

QString GetStrPy(const QString& s) {
    return PyCodeOf(SeenChars(s));
}

QString GetPyCode(const QString& s, int index, int count) {
    return PyCodeOf(CopiedChars(s, index, count));
}

QString GetCharWb(const QString& ch) {
    const std::vector<Gbk::Char> chars = Gbk::Chars(ch);
    return chars.empty() ? QString() : WbOf(chars.front());
}

QString GetStrWb(const QString& s) {
    return WbCodeOf(SeenChars(s));
}

QString GetWbCode(const QString& s, int index, int count) {
    return WbCodeOf(CopiedChars(s, index, count));
}
