#include "core/base/MyCheckInput.h"

#include <gtest/gtest.h>

#include "core/base/MessageRecorder.h"
#include "tests/support/QtPrinters.h"

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const QString kNone = QStringLiteral("-1");

TEST(MyCheckInput, StringLengthAndRange) {
    const struct {
        const char* caption;
        const char* text;
        int minLen;
        int maxLen;
        const char* lo;
        const char* hi;
        const char* message;  // empty: passes
    } cases[] = {
        {"年", "2024", 4, 4, "-1", "-1", ""},
        {"年", "202", 4, 4, "-1", "-1", "年太短,请检查!"},
        {"年", "20245", 4, 4, "-1", "-1", "年太长,请检查!"},
        {"年", "", 4, 4, "-1", "-1", "年太短,请检查!"},
        {"账套名称", "现金", 4, -1, "-1", "-1", ""},  // two Chinese characters are 4 bytes
        {"账套名称", "现金", 8, -1, "-1", "-1", "账套名称太短,请检查!"},
        {"代码", "150", -1, -1, "100", "199", ""},
        {"代码", "1500", -1, -1, "100", "199", ""},  // byte order, not value
        {"代码", "2", -1, -1, "100", "199", "[代码]越界，应在：[100]与[199]之间！"},
        {"代码", "099", -1, -1, "100", "199", "[代码]越界，应在：[100]与[199]之间！"},
        {"代码", "100", -1, -1, "100", "199", ""},  // bounds are inclusive
        {"代码", "199", -1, -1, "100", "199", ""},
        {"代码", "10", -1, -1, "100", "-1", "[代码]越界，应大于：[100]！"},  // a prefix sorts first
        {"代码", "2", -1, -1, "-1", "199", "[代码]越界，应小于：[199]！"},
        {"名称", "现", -1, -1, "a", "-1", ""},  // GBK bytes compare unsigned: 0xCF > 'a'
    };
    for (const auto& c : cases) {
        MessageRecorder recorder;
        const bool ok =
            CheckStrLenRange(U(c.caption), U(c.text), c.minLen, c.maxLen, U(c.lo), U(c.hi));
        EXPECT_EQ(ok, *c.message == 0) << c.text;
        EXPECT_EQ(recorder.Texts(), *c.message ? QStringList{U(c.message)} : QStringList{})
            << c.text;
    }
}

TEST(MyCheckInput, CharacterClassComesBeforeLength) {
    const struct {
        const char* text;
        int kind;
        int minLen;
        const char* message;
    } cases[] = {
        {"12a4", 3, 10, "编号只能输入数字!"},  // fails at the letter, length not tested
        {"12a4", 1, -1, ""},
        {"12-4", 1, -1, "编号只能输入字母或数字!"},
        {"ab1", 2, -1, "编号只能输入字母!"},
        {"现金", 1, -1, "编号只能输入字母或数字!"},
        {"12a4", 0, 10, "编号太短,请检查!"},  // kind 0 tests no characters
        {"", 3, 1, "编号太短,请检查!"},
    };
    for (const auto& c : cases) {
        MessageRecorder recorder;
        const bool ok = CheckStrInput(U("编号"), U(c.text), c.kind, c.minLen, -1, kNone, kNone);
        EXPECT_EQ(ok, *c.message == 0) << c.text << " kind " << c.kind;
        EXPECT_EQ(recorder.LastText(), U(c.message)) << c.text << " kind " << c.kind;
    }
}

TEST(MyCheckInput, NumericRange) {
    const struct {
        const char* text;
        double lo;
        double hi;
        const char* message;
    } cases[] = {
        {"12", 1, 12, ""},
        {"1", 1, 12, ""},
        {"12.5", 1, 12, "[月]越界，应在：[1]与[12]之间！"},
        {"0", 1, 12, "[月]越界，应在：[1]与[12]之间！"},
        {"13", -1, 12, "[月]越界，应小于：[12]！"},
        {"-5", -1, 12, ""},
        {"0", 0.5, -1, "[月]越界，应大于：[0.5]！"},
        {"abc", 1, 12, "月为非法数值,请检查!"},
        {"1,000", 1, -1, "月为非法数值,请检查!"},
        {"", 1, 12, "月为非法数值,请检查!"},
        {" 7 ", 1, 12, ""},
        {".", 0, 12, ""},  // a lone point reads as 0
        {"1e1", 1, 12, ""},
        {"1e", 1, 12, "月为非法数值,请检查!"},
    };
    for (const auto& c : cases) {
        MessageRecorder recorder;
        EXPECT_EQ(CheckNumRange(U("月"), U(c.text), c.lo, c.hi), *c.message == 0) << c.text;
        EXPECT_EQ(recorder.LastText(), U(c.message)) << c.text;
    }
}

TEST(MyCheckInput, NumericKindAndDecimals) {
    const struct {
        const char* text;
        int kind;
        int decimals;
        const char* message;
    } cases[] = {
        {"-3", 1, 0, "数量只能是正整数!"},
        {"3.0", 1, 0, "数量只能是正整数!"},
        {"0", 1, 0, ""},
        {"-3", 2, 0, ""},
        {"3.5", 2, 0, "数量只能是整数!"},
        {"1.234", 3, 2, "数量小数个数不能超过[2]位！"},
        {"1.23", 3, 2, ""},
        {"1.234", 3, 0, ""},
        {"x1", 1, 0, "数量为非法数值,请检查!"},  // the number test comes first
        {"1e3", 3, 0, "[数量]越界，应小于：[100]！"},
    };
    for (const auto& c : cases) {
        MessageRecorder recorder;
        EXPECT_EQ(CheckNumInput(U("数量"), U(c.text), c.kind, c.decimals, -1, 100), *c.message == 0)
            << c.text;
        EXPECT_EQ(recorder.LastText(), U(c.message)) << c.text;
    }
}

TEST(MyCheckInput, SilentCaptionFailsWithoutAMessage) {
    MessageRecorder recorder;
    EXPECT_FALSE(CheckStrLenRange(kNone, QStringLiteral("202"), 4, 4, kNone, kNone));
    EXPECT_FALSE(CheckStrInput(kNone, QStringLiteral("a"), 3, -1, -1, kNone, kNone));
    EXPECT_FALSE(CheckNumRange(kNone, QStringLiteral("13"), 1, 12));
    EXPECT_FALSE(CheckNumInput(kNone, QStringLiteral("x"), 1, 0, -1, -1));
    EXPECT_EQ(recorder.Count(), 0);
}

QChar KeyByKind(QChar key, int kind) {
    FilterKeyByKind(QString(), 0, 0, key, kind);
    return key;
}

TEST(MyCheckInput, FilterKeyByKind) {
    const QChar refused;
    const struct {
        QChar key;
        int kind;
        bool passes;
    } cases[] = {
        {u'7', 3, true},           {u'a', 3, false},
        {u'\r', 3, false},         {u'\b', 3, true},
        {QChar(27), 3, true},      {QChar(22), 3, false},  // the control character of paste
        {u'a', 2, true},           {u'7', 2, false},
        {u'a', 1, true},           {u'7', 1, true},
        {u'-', 1, false},          {u'-', 0, true},
        {QChar(0x73b0), 1, false},  // 现
        {QChar(0x73b0), 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyByKind(c.key, c.kind), c.passes ? c.key : refused)
            << int(c.key.unicode()) << " kind " << c.kind;
    }
}

QChar NumKey(const char* text, int selStart, int selLength, QChar key, int kind, int maxDecimals) {
    FilterNumKey(QString::fromUtf8(text), selStart, selLength, key, kind, maxDecimals);
    return key;
}

TEST(MyCheckInput, FilterNumKey) {
    const struct {
        const char* label;
        const char* text;
        int selStart;
        int selLength;
        QChar key;
        int kind;
        int maxDecimals;
        bool passes;
    } cases[] = {
        {"digit after one decimal", "12.5", 4, 0, u'6', 3, 2, true},
        {"digit after two decimals", "12.56", 5, 0, u'7', 3, 2, false},
        {"digit before the point", "12.56", 1, 0, u'7', 3, 2, true},
        {"digit replacing a selection", "12.56", 4, 1, u'7', 3, 2, true},
        {"no decimal limit", "12.5678", 7, 0, u'9', 3, 0, true},
        {"minus at the start", "5", 0, 0, u'-', 3, 0, true},
        {"second minus", "-5", 0, 0, u'-', 3, 0, false},
        {"second minus over a selection", "-5", 0, 1, u'-', 3, 0, true},
        {"sign after the start", "5", 1, 0, u'+', 2, 0, false},
        {"point at the start with a selection", "5", 0, 1, u'.', 3, 0, false},
        {"second point", "1.5", 3, 0, u'.', 3, 0, false},
        {"second point over a selection", "1.5", 1, 2, u'.', 3, 0, true},
        {"point", "15", 2, 0, u'.', 3, 0, true},
        {"point in an integer field", "15", 2, 0, u'.', 2, 0, false},
        {"sign in a positive-integer field", "", 0, 0, u'-', 1, 0, false},
        {"letter", "1", 1, 0, u'a', 3, 0, false},
        {"Enter", "1", 1, 0, u'\r', 1, 0, false},
        {"Backspace after two decimals", "12.56", 5, 0, u'\b', 3, 2, true},
        {"Escape", "", 0, 0, QChar(27), 1, 0, true},
        {"letter in kind 0", "", 0, 0, u'a', 0, 0, true},
        {"sign in kind 0 after the start", "1", 1, 0, u'-', 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumKey(c.text, c.selStart, c.selLength, c.key, c.kind, c.maxDecimals),
                  c.passes ? c.key : QChar())
            << c.label;
    }
}

TEST(MyCheckInput, PastedTextPassesTheFilterCharacterByCharacter) {
    const auto amount = [](const QString& text, int selStart, int selLength, QChar& key) {
        FilterNumKey(text, selStart, selLength, key, kNumDecimal, 2);
    };
    EXPECT_EQ(FilterTypedText(QString(), 0, 0, QStringLiteral("-1,234.567"), amount),
              QStringLiteral("-1234.56"));
    EXPECT_EQ(FilterTypedText(QStringLiteral("5"), 1, 0, QStringLiteral("-3"), amount),
              QStringLiteral("3"));
    // Over a selection the first character replaces it.
    EXPECT_EQ(FilterTypedText(QStringLiteral("1.5"), 0, 3, QStringLiteral("2.25"), amount),
              QStringLiteral("2.25"));
    const auto year = [](const QString& text, int selStart, int selLength, QChar& key) {
        FilterKeyByKind(text, selStart, selLength, key, kCharDigits);
    };
    EXPECT_EQ(FilterTypedText(QString(), 0, 0, U("２０２４年2024"), year), QStringLiteral("2024"));
}

}  // namespace
