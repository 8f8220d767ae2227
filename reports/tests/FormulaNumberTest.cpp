/*
 * Pins down how formula numbers are written and read, with tables of input and expected output.
 * GeneralNumberText is checked from double to text, ReadFormulaNumberAt and IsFormulaNumber from
 * text to number, and the last test covers the helpers that decide whether an E and its sign
 * belong to a number or to a name. The tests share no state and can run in any order.
 */
#include "reports/FormulaNumber.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

TEST(FormulaNumber, GeneralFormat) {
    // Fifteen significant digits are kept: 0.1 + 0.2 is 0.30000000000000004 as a double and comes
    // out as "0.3". NaN and infinity have no written form and give an empty text.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {12.5, "12.5"},
        {-3, "-3"},
        {0.1, "0.1"},
        {1234567.89, "1234567.89"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {0.0001, "0.0001"},  // the smallest plain value
        {0.00012345, "0.00012345"},
        {0.00001, "1E-5"},                    // below 0.0001: exponent form
        {0.000099999999999999999, "0.0001"},  // decided on the rounded digits
        {-2.5e-7, "-2.5E-7"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1.5e15, "1.5E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {1e300, "1E300"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::nan(""), ""},
        {std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeneralNumberText(c.value), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(FormulaNumber, ReadsNumbersAtAPosition) {
    // Length 0 means that no number starts there. Leading blanks count, so " 7" gives 2, while
    // "1E+" gives 1 because an E without digits stays outside. "1E999" is read over all 5
    // characters but is not finite, so its value is not compared.
    const struct {
        const char* text;
        qsizetype from;
        qsizetype length;
        double value;
        bool finite;
    } cases[] = {
        {"12+3", 0, 2, 12, true},     {"12+3", 2, 2, 3, true}, {"2*-3", 2, 2, -3, true},
        {"1E-5+1", 0, 4, 1e-5, true}, {"1E+", 0, 1, 1, true},  {"1.5.5", 0, 3, 1.5, true},
        {"5.)", 0, 2, 5, true},       {".5", 0, 2, 0.5, true}, {".", 0, 0, 0, true},
        {"x1", 0, 0, 0, true},        {" 7", 0, 2, 7, true},   {"1E999", 0, 5, 0, false},
        {"2024年", 0, 4, 2024, true}, {"-", 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        const FormulaNumberRead read = ReadFormulaNumberAt(QString::fromUtf8(c.text), c.from);
        EXPECT_EQ(read.length, c.length) << c.text << " at " << c.from;
        EXPECT_EQ(read.finite, c.finite) << c.text;
        if (read.length > 0 && c.finite) {
            EXPECT_DOUBLE_EQ(read.value, c.value) << c.text;
        }
    }
    EXPECT_TRUE(IsFormulaNumber(u"-1.5E-3"));
    EXPECT_FALSE(IsFormulaNumber(u"1 "));  // nothing may follow the number
    EXPECT_FALSE(IsFormulaNumber(u"1E999"));
    EXPECT_FALSE(IsFormulaNumber(u"1001,6"));
}

TEST(FormulaNumber, ExponentFormIsOneNumberUnlessInsideAName) {
    // where the left operand of an operator at the end of the text starts
    const struct {
        const char* text;
        qsizetype start;
    } left[] = {
        {"1E-5", 0},    {"2+1.5E3", 2}, {"x*1E5", 2}, {"X1E-5", 4},  // inside a name: "5" alone
        {"YE1", 2},     {"1.2.3", 2},   {"-12", 1},   {"a+", 2},
        {"1.2.1E5", 6}, {"(2E+3", 1},   {"12.E3", 0},
    };
    // In "1.2.1E5" the text before the E has two points and is no mantissa, so only the last "5",
    // at 6, is the operand. "a+" has no operand and gives the text's size.
    for (const auto& c : left) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(LeftOperandStart(text, text.size()), c.start) << c.text;
    }
    const struct {
        const char* text;
        qsizetype at;
        bool sign;
    } signs[] = {
        {"1E-5", 2, true}, {"1E+5", 2, true},  {"X1E-5", 3, false}, {"1E-x", 2, false},
        {"E-5", 1, false}, {"2.E-1", 3, true}, {"_1e-2", 3, false}, {"1-5", 1, false},
    };
    for (const auto& c : signs) {
        EXPECT_EQ(IsExponentSign(QString::fromUtf8(c.text), c.at), c.sign) << c.text;
    }
    // The length counts the E, the sign and the digits; 0 means the E is no exponent.
    EXPECT_EQ(ExponentLengthAt(u"1E-5+1", 1), 3);
    EXPECT_EQ(ExponentLengthAt(u"1E5", 1), 2);
    EXPECT_EQ(ExponentLengthAt(u"1EX", 1), 0);
    EXPECT_EQ(ExponentLengthAt(u"AE5", 1), 0);
}

}  // namespace
