#include "core/text/MyStrUtils.h"

#include <set>

#include <gtest/gtest.h>

#include "core/text/GbkText.h"
#include "core/text/SearchCodeTables.h"
#include "tests/support/QtPrinters.h"

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

unsigned GbkCodeOf(const QString& ch) {
    const QByteArray b = Gbk::Encode(ch);
    return b.size() == 2
               ? static_cast<unsigned char>(b[0]) * 256u + static_cast<unsigned char>(b[1])
               : 0;
}

TEST(MyStrUtils, CodesOfWholeNames) {
    const struct {
        const char* name;
        const char* py;
        const char* wb;
    } cases[] = {
        {"现金", "xj", "gq"},
        {"应收账款", "yszk", "ynmf"},
        {"管理费用", "glfy", "tgxe"},
        {"ABC公司", "abcgs", "abcwn"},     // ASCII letters lowered, one for one
        {"A-1 仓库", "a-1 ck", "a-1 wy"},  // digits, hyphen and blank pass
        {"１号仓库", "zhck", "zkwy"},      // a full-width digit is a double-byte symbol: z
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetStrPy(U(c.name)), U(c.py)) << c.name;
        EXPECT_EQ(GetStrWb(U(c.name)), U(c.wb)) << c.name;
        EXPECT_EQ(GetPyCode(U(c.name), 1, 8), U(c.py)) << c.name;
        EXPECT_EQ(GetWbCode(U(c.name), 1, 8), U(c.wb)) << c.name;
    }
}

TEST(MyStrUtils, CodesOfPartsOfNames) {
    const QString bank = U("中国工商银行北京分行");
    const struct {
        QString text;
        int index;
        int count;
        const char* py;
        const char* wb;
    } cases[] = {
        {bank, 1, 8, "zggsyxbj", "klauqtuy"},  // 行 gives x at both of its places
        {bank, 1, 6, "zggsyx", "klauqt"},
        {bank, 1, 0, "zggsyxbjfx", "klauqtuywt"},
        {U("银行存款"), 3, 4, "ck", "dff"},  // only characters 3 and 4 exist
        {U("银行存款"), 0, 2, "yx", "qt"},
        {U("abc"), 5, 2, "", ""},
        {QString(), 1, 8, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPyCode(c.text, c.index, c.count), U(c.py)) << c.text.toStdString() << c.index;
        EXPECT_EQ(GetWbCode(c.text, c.index, c.count), U(c.wb).left(U(c.py).size()))
            << c.text.toStdString() << c.index;
    }
}

TEST(MyStrUtils, LettersOfSingleCharacters) {
    const struct {
        const char* ch;
        const char* py;
        const char* wb;
    } cases[] = {
        {"禅", "c", "p"},  // in pinyin tables c and s: c is searched first
        {"锕", "a", "q"},  // a level-2 character from pinyin table a
        {"嗯", "z", "k"},  // no pinyin table holds it
        {"丨", "z", "h"},  // a bare radical
        {"娭", "a", "z"},  // a GBK extension character: pinyin a, no wubi
        {"莞", "g", "a"},  // in pinyin tables g and w
        {"行", "x", "t"},  // level 1: the letter of its place in GB2312
        {"Q", "q", "q"},  {"7", "7", "7"},
        {"", "", ""},     {"\xF0\x9F\x98\x80", "z", "z"},  // no GBK code
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetCharPy(U(c.ch)), U(c.py)) << c.ch;
        EXPECT_EQ(GetCharWb(U(c.ch)), U(c.wb)) << c.ch;
    }
}

TEST(MyStrUtils, TheOneKeyCharactersStandUnderTheirKey) {
    const QString oneKey = U("工了以在有地一上不是中国同民为这我的要和产发人经主");
    const QString keys = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    ASSERT_EQ(oneKey.size(), keys.size());
    for (int i = 0; i < oneKey.size(); ++i) {
        EXPECT_EQ(GetCharWb(oneKey.mid(i, 1)), keys.mid(i, 1)) << oneKey.mid(i, 1).toStdString();
    }
    EXPECT_EQ(GetCharWb(U("其")), QStringLiteral("a"));
    EXPECT_EQ(GetCharWb(U("段")), QStringLiteral("w"));
}

TEST(MyStrUtils, LevelOneRangesLeaveNoGap) {
    const struct {
        unsigned code;
        char letter;
    } cases[] = {
        {45217, 'a'},
        {45252, 'a'},
        {45253, 'b'},
        {45760, 'b'},
        {45761, 'c'},
        {49061, 'j'},
        {49062, 'k'},
        {50613, 'n'},
        {50614, 'o'},
        {50621, 'o'},
        {50622, 'p'},
        {52979, 'w'},
        {52980, 'x'},
        {54480, 'y'},
        {54481, 'z'},
        {55289, 'z'},
        {0xB140, 'b'},  // a GBK extension code inside the span takes the
                        // letter of its range
        {55290, 'z'},   // past the span: the tables, which do not hold it
        {0xEFB9, 'a'},  // 锕, past the span: from table a
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PinyinLetterOfGbkCode(c.code), c.letter) << c.code;
    }
    // The first and last character of every range.
    const char* bounds =
        "啊澳芭怖擦错搭堕蛾贰发咐噶过哈祸击骏喀阔垃络妈穆拿诺哦沤啪瀑期群然弱撒所塌唾挖误昔迅压孕匝"
        "座";
    const QString letters = QStringLiteral("abcdefghjklmnopqrstwxyz");
    const QString b = U(bounds);
    ASSERT_EQ(b.size(), 46);
    for (int i = 0; i < b.size(); ++i) {
        EXPECT_EQ(GetCharPy(b.mid(i, 1)), letters.mid(i / 2, 1)) << b.mid(i, 1).toStdString();
    }
}

TEST(MyStrUtils, CharacterRoutinesCountChineseAsOne) {
    const QString s = U("中a国");
    EXPECT_EQ(MbcsCharAt(s, 1), U("中"));
    EXPECT_EQ(MbcsCharAt(s, 2), U("a"));
    EXPECT_EQ(MbcsCharAt(s, 3), U("国"));
    EXPECT_EQ(MbcsCharAt(s, 4), QString());
    EXPECT_EQ(MbcsCharAt(s, 0), QString());
    EXPECT_EQ(MbcsCharAt(QString(), 1), QString());
    EXPECT_EQ(MbcsCopy(U("银行存款"), 2, 0), U("行存款"));
    EXPECT_EQ(MbcsCopy(U("银行存款"), 2, 2), U("行存"));
    EXPECT_EQ(MbcsCopy(U("abc"), 5, 2), QString());
    EXPECT_EQ(MbcsCopy(U("银行存款"), 0, 2), MbcsCopy(U("银行存款"), 1, 2));
    EXPECT_EQ(MbcsCopy(QString(), 1, 2), QString());
}

TEST(MyStrUtils, OnlyTheFirst500BytesAreSeen) {
    const QString ascii499 = QString(499, QLatin1Char('A'));
    EXPECT_EQ(MbcsCharAt(ascii499 + U("中"), 500), U("中"));  // begins at byte 500: whole
    EXPECT_EQ(MbcsCharAt(ascii499 + U("中b"), 501), QString());
    EXPECT_EQ(GetStrPy(ascii499 + U("中b")), QString(499, QLatin1Char('a')) + QStringLiteral("z"));

    const QString ascii600 = QString(600, QLatin1Char('A'));
    EXPECT_EQ(GetStrPy(ascii600), QString(500, QLatin1Char('a')));
    EXPECT_EQ(MbcsCopy(ascii600, 1, 0).size(), 500);
    EXPECT_EQ(MbcsCharAt(ascii600, 501), QString());

    // 300 Chinese characters are 600 bytes: 250 of them are seen.
    const QString chinese300 = U("现").repeated(300);
    EXPECT_EQ(GetStrPy(chinese300), QString(250, QLatin1Char('x')));
    EXPECT_EQ(GetWbCode(chinese300, 240, 20), QString(11, QLatin1Char('g')));
}

// The generated tables keep the structure the lookups rely on.
TEST(SearchCodeTables, PinyinTablesHoldNoLevelOneCharacterAndMapToTheirLetter) {
    ASSERT_EQ(QString::fromLatin1(SearchCodeTables::kPinyinLetters),
              QStringLiteral("abcdefghjklmnopqrstwxyz"));
    std::set<char32_t> seen;
    for (int t = 0; t < SearchCodeTables::kPinyinTableCount; ++t) {
        const QString table = QString::fromUtf8(SearchCodeTables::kPinyinTables[t]);
        EXPECT_FALSE(table.isEmpty()) << t;
        for (const char32_t cp : table.toUcs4()) {
            const QString ch = QString::fromUcs4(&cp, 1);
            const unsigned code = GbkCodeOf(ch);
            ASSERT_NE(code, 0u) << ch.toStdString();
            EXPECT_FALSE(code >= 45217 && code <= 55289) << ch.toStdString();
            EXPECT_TRUE(QChar::script(cp) == QChar::Script_Han) << ch.toStdString();
            // The first table in search order decides.
            if (seen.insert(cp).second) {
                EXPECT_EQ(GetCharPy(ch), QString(QLatin1Char(SearchCodeTables::kPinyinLetters[t])))
                    << ch.toStdString();
            }
        }
    }
}

TEST(SearchCodeTables, WubiTablesHoldOnlyGb2312Hanzi) {
    ASSERT_EQ(QString::fromLatin1(SearchCodeTables::kWubiKeys),
              QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    int entries = 0;
    for (int t = 0; t < SearchCodeTables::kWubiTableCount; ++t) {
        const QString table = QString::fromUtf8(SearchCodeTables::kWubiTables[t]);
        for (const char32_t cp : table.toUcs4()) {
            const QString ch = QString::fromUcs4(&cp, 1);
            const unsigned code = GbkCodeOf(ch);
            EXPECT_TRUE(code >= 0xB0A1 && code <= 0xF7FE && (code & 0xFF) >= 0xA1)
                << ch.toStdString();
            ++entries;
        }
    }
    EXPECT_GE(entries, 6000);  // nearly every GB2312 hanzi has a code
}

TEST(SearchCodeTables, TellingRowsMapToTheirTable) {
    const struct {
        const char* row;
        const char* letter;
        bool pinyin;
    } cases[] = {
        {"锕腌嗄娭诶嗳锿騃欸霭", "a", true},  {"朳夿岜粑豝鲃茇菝魃鼥", "b", true},
        {"噢讴瓯熰耦怄", "o", true},          {"莽苊茇戎苦葳荐藉菲若", "a", false},
        {"陈子陬耶陉聚娶取隋随", "b", false}, {"不湛泔江漠灌潢汇涝沤", "i", false},
    };
    for (const auto& c : cases) {
        const QString row = U(c.row);
        for (const QChar ch : row) {
            const QString s(ch);
            EXPECT_EQ(c.pinyin ? GetCharPy(s) : GetCharWb(s), U(c.letter)) << s.toStdString();
        }
    }
}

}  // namespace
