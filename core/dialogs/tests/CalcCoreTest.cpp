#include "core/dialogs/CalcCore.h"

#include <gtest/gtest.h>

#include "core/dialogs/tests/CalcReference.h"
#include "tests/support/QtPrinters.h"

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const QString kPairsError =
    QStringLiteral("非法字串：\r(*  (/  *)  /)  +)  -)  +*  +/  -*  -/  *+  *-  */  /+  /-  /*");

// Each line as typed or pasted into one calculator line: the text its result cell shows, and the
// error of CalcLineValue (empty when the line reduces to a number).
TEST(CalcCore, LineResults) {
    const struct {
        const char* line;
        const char* cell;
        QString error;
    } cases[] = {
        {"（1＋2）×3", "9", {}},  // full-width brackets, plus and times are mapped
        {"[2+3]*{4}", "20", {}},
        {"１２．５", "12．5", kCalcErrNotANumber},  // the full-width point is not mapped
        {"(600-10*2)*0.01", "5.8", {}},
        {"1+2*3", "7", {}},
        {"10-2-3", "5", {}},
        {"8/2/2", "2", {}},
        {"5--3", "2", {}},  // a doubled minus is one minus
        {"5+-3", "2", {}},
        {"5-+3", "2", {}},
        {"5-+-3", "8", {}},  // folding leaves 5--3: 5 minus -3
        {"5**2", "10", {}},
        {"6//3", "2", {}},
        {"2-(-3)", "5", {}},
        {"2*(3-5)", "-4", {}},
        {"(3-5)*2", "-4", {}},
        {"10/(2-4)", "-5", {}},
        {"-(3)", "-3", {}},
        {"0.1+0.2", "0.3", {}},
        {"1/3", "0.333333333333333", {}},
        {"5+", "5", kCalcErrNotANumber},  // the trailing operator is dropped from the cell
        {"5+3*", "5+3", kCalcErrNotANumber},
        {"(1+2", "(1+2", kCalcErrBrackets},
        {"2*-3", "2*-3", kPairsError},
        {"(1+2)3", "(1+2)3", QStringLiteral("非法字串：\r)3")},
        {")+1(", ")+1(", kCalcErrNotANumber},
        {"2(3)", "2(3)", kCalcErrNotANumber},
        // Faults mended: no wrong amount from a division by zero.
        {"6/0", "6/0", kCalcErrDivisionByZero},
        {"1+(4/(2-2))", "1+(4/(2-2))", kCalcErrDivisionByZero},
        {"-2", "-2", {}},
        {" 1 2 + 3 ", "15", {}},
        {"-2+1", "-1", {}},
        {"-3+5", "2", {}},
        {"1-1", "0", {}},
        {"2*3-6+4", "4", {}},
        {"((2))", "2", {}},
        {"1.5*2", "3", {}},
        {"1/1000000+1", "1.000001", {}},  // an exponent-form intermediate carries on
        {"1/1000000*3", "3E-6", {}},
        {"1E16+1", "1E16", {}},
        {"1e400+1", "1e400+1", kCalcErrArithmetic},
        {"1e200*1e200", "1e200*1e200", kCalcErrNotANumber},  // the product stays unreduced
        {"a+1", "a+1", kCalcErrNotANumber},
    };
    for (const auto& c : cases) {
        const CalcSheet sheet = CalcRecalculate({U(c.line)});
        ASSERT_EQ(sheet.results.size(), 1);
        EXPECT_EQ(sheet.results.front(), U(c.cell)) << c.line;
        const CalcLineResult line = CalcLineValue(U(c.line));
        EXPECT_EQ(line.error, c.error) << c.line;
        EXPECT_EQ(line.ok, c.error.isEmpty()) << c.line;
    }
}

TEST(CalcCore, EmptyLineSucceedsEmpty) {
    const CalcLineResult r = CalcLineValue(QStringLiteral(" \u3000 "));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.value.isEmpty());
    EXPECT_TRUE(r.error.isEmpty());
}

TEST(CalcCore, NormalisationFoldsInItsFixedOrder) {
    EXPECT_EQ(NormalizeCalcLine(U("５－+-3")), QStringLiteral("5--3"));
    EXPECT_EQ(NormalizeCalcLine(U("1，2 “x” ‘y’")), QStringLiteral("1,2\"x\"'y'"));
    EXPECT_EQ(NormalizeCalcLine(QStringLiteral("1+++2***3///4")), QStringLiteral("1+2*3/4"));
    EXPECT_EQ(NormalizeCalcLine(U("6÷3")), U("6÷3"));  // no mapping for the division sign
}

TEST(CalcCore, ChecksInOrder) {
    EXPECT_EQ(CheckCalcLine(QStringLiteral("(1+2")), kCalcErrBrackets);
    EXPECT_EQ(CheckCalcLine(QStringLiteral("((1+2)")), kCalcErrBrackets);
    EXPECT_EQ(CheckCalcLine(QStringLiteral("(1+)")), kPairsError);  // the count passes first
    EXPECT_EQ(CheckCalcLine(QStringLiteral("(1)(2)")), QStringLiteral("非法字串：\r)("));
    EXPECT_EQ(CheckCalcLine(QStringLiteral("(1))+((2)")), QString());  // only the count
    EXPECT_EQ(CheckCalcLine(QStringLiteral("(1)")), QString());
}

TEST(CalcCore, ValueReader) {
    const struct {
        const char* text;
        int stop;
    } cases[] = {
        {"12.5", 0},  {" -3", 0}, {"+.5", 0}, {"1e5", 0}, {"1E-6", 0}, {"12a", 3},
        {"1.2.3", 4}, {"", 1},    {"-", 2},   {"a", 1},   {"1e", 2},   {"5+3", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalcReadValue(QString::fromLatin1(c.text)).stop, c.stop) << c.text;
    }
    EXPECT_DOUBLE_EQ(CalcReadValue(QStringLiteral("-2.5E1")).value, -25.0);
}

TEST(CalcCore, TotalsJoinTheLines) {
    const struct {
        const char* label;
        QStringList lines;
        QStringList cells;
        const char* total;
        QString error;
    } cases[] = {
        {"a negative line", {"5", "-2", ""}, {"5", "-2", ""}, "3", {}},
        {"lines with gaps", {"1", "", "2*3", ""}, {"1", "", "6", ""}, "7", {}},
        {"only empty lines", {"", ""}, {"", ""}, "", {}},
        {"an unfinished line adds what it has", {"5+3*", "1"}, {"5+3", "1"}, "9", {}},
        {"a line that is no number", {"5", "2(3)"}, {"5", "2(3)"}, "5+2(3)", kCalcErrNotANumber},
        {"a division by zero", {"5", "6/0"}, {"5", "6/0"}, "5+6/0", kCalcErrDivisionByZero},
        {"control characters trimmed", {"\t7\r"}, {"7"}, "7", {}},
    };
    for (const auto& c : cases) {
        const CalcSheet sheet = CalcRecalculate(c.lines);
        EXPECT_EQ(sheet.results, c.cells) << c.label;
        EXPECT_EQ(sheet.totalValue, U(c.total)) << c.label;
        EXPECT_EQ(sheet.totalError, c.error) << c.label;
    }
}

TEST(CalcCore, SendRoundsByMode) {
    const struct {
        const char* finalText;
        int mode;
        bool write;
        const char* text;
        QString error;
    } cases[] = {
        {"0.333333333333333", 0, true, "0.33", {}},
        {"0.333333333333333", 1, true, "0.3333", {}},
        {"2.675", 0, true, "2.68", {}},  // a tie goes to the even cent
        {"2.665", 0, true, "2.66", {}},
        {"-1.23456", 1, true, "-1.2346", {}},
        {"5", 0, true, "5", {}},
        {"", 0, false, "", {}},
        {"abc", 0, false, "", kCalcMsgResultNotANumber},  // never sent as 0
    };
    for (const auto& c : cases) {
        const CalcSend send = CalcSendValue(QString::fromLatin1(c.finalText), c.mode);
        EXPECT_EQ(send.write, c.write) << c.finalText;
        EXPECT_EQ(send.text, QString::fromLatin1(c.text)) << c.finalText;
        EXPECT_EQ(send.error, c.error) << c.finalText;
    }
}

}  // namespace

namespace {

// A line break pasted into a line is no bracket: it is removed like a blank.
TEST(CalcCore, LineBreaksInALineAreRemoved) {
    const struct {
        QString line;
        const char* cell;
    } cases[] = {
        {QStringLiteral("\n1+1\r"), "2"},
        {QStringLiteral("2*\n(1+1)\r"), "4"},
        {QStringLiteral("1\r\n2+3"), "15"},
        {QStringLiteral("(1+2)\n3"), "(1+2)3"},  // the line is "(1+2)3": refused by the check
        {QStringLiteral("5\u2028-2"), "3"},
    };
    for (const auto& c : cases) {
        const CalcSheet sheet = CalcRecalculate({c.line});
        EXPECT_EQ(sheet.results.front(), QString::fromUtf8(c.cell)) << c.line.toStdString();
    }
    EXPECT_EQ(NormalizeCalcLine(QStringLiteral("\n1+1\r")), QStringLiteral("1+1"));
}

// The linear evaluator gives every line the same value, error and steps as the straightforward
// rescanning one: random lines over the characters that matter, including unreduced pieces.
TEST(CalcCore, AgreesWithReference) {
    // Lines of every shape, then chains of sums with stretches that are no numbers between them.
    const QString alphabets[] = {QString::fromUtf8("0123456789.+-*/()eEx  +-*/(）12"),
                                 QStringLiteral("01259.+-+-+-x0eE("), QStringLiteral("1e.+-x5E0")};
    quint32 seed = 12345;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (const QString& alphabet : alphabets) {
        for (int round = 0; round < 10000; ++round) {
            QString line;
            const quint32 length = 1 + next(24);
            for (quint32 k = 0; k < length; ++k) {
                line += alphabet.at(next(static_cast<quint32>(alphabet.size())));
            }
            const std::string shown = line.toStdString();
            const CalcLineResult mine = CalcLineValue(line);
            const CalcLineResult ref = calcref::RefCalcLineValue(line);
            ASSERT_EQ(mine.value, ref.value) << shown;
            ASSERT_EQ(mine.error, ref.error) << shown;
            const QString n = NormalizeCalcLine(line);
            ASSERT_EQ(n, calcref::RefNormalizeCalcLine(line)) << shown;
            for (const auto& [a, b] :
                 {std::pair{CalcLineBrackets(n), calcref::RefCalcLineBrackets(n)},
                  std::pair{CalcLineMulDiv(n), calcref::RefCalcLineMulDiv(n)},
                  std::pair{CalcLineAddSub(n), calcref::RefCalcLineAddSub(n)},
                  std::pair{CalcLineAddSub(line), calcref::RefCalcLineAddSub(line)}}) {
                ASSERT_EQ(a.text, b.text) << shown;
                ASSERT_EQ(a.status, b.status) << shown;
            }
        }
    }
}

}  // namespace
