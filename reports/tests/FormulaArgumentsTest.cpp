// How the families read the texts of a call: whole numbers, account codes, codes compared as the
// books compare them, quarters.

#include <gtest/gtest.h>

#include "reports/FormulaArguments.h"
#include "tests/support/QtPrinters.h"

namespace {

TEST(FormulaArgumentsTest, WholeNumbers) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},
        {" ", 0},
        {"0", 0},
        {"12", 12},
        {"+12", 12},
        {"-12", -12},
        {" 7 ", 7},
        {"007", 7},
        {"1E9", 0},
        {"1.5", 0},
        {"abc", 0},
        {"12a", 0},
        {"-", 0},
        {"+", 0},
        {"--1", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
        {"１２", 0},  // full-width digits are mapped by the formula's normalising, not here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WholeNumberArgument(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(FormulaArgumentsTest, AccountCodePrefixes) {
    const struct {
        const char* code;
        const char* prefix;
    } cases[] = {{"1002", "1002"}, {"1002*", "1002"}, {" 1002* ", "1002"}, {"*", ""},
                 {"**", "*"},      {"", ""},          {"  ", ""},          {"10*2", "10*2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(AccountCodePrefix(QString::fromUtf8(c.code)), QString::fromUtf8(c.prefix));
    }
}

// The order of SQLite's NOCASE collation: A-Z as a-z, everything else by its UTF-8 bytes (the
// order of code points, which is not the order of UTF-16 units beyond U+FFFF).
TEST(FormulaArgumentsTest, CodesCompareAsTheBooksCompareThem) {
    const struct {
        QString a;
        QString b;
        int sign;
    } cases[] = {
        {"a", "A", 0},
        {"1002a", "1002A", 0},
        {"A", "b", -1},
        {"A", "[", 1},  // "a" after "["; by code units "A" comes first
        {"_", "a", -1},
        {"10", "1002", -1},
        {"1002", "1002z", -1},
        {"", "", 0},
        {"", "0", -1},
        {QStringLiteral("中"), "z", 1},
        {QString::fromUcs4(U"\U0001F600", 1), QString(QChar(0xFFFF)), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " ? " + c.b.toStdString());
        const int got = CompareNoCase(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
        const int back = CompareNoCase(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
        EXPECT_EQ(EqualNoCase(c.a, c.b), c.sign == 0);
    }
}

TEST(FormulaArgumentsTest, QuarterStarts) {
    const int starts[] = {0, 1, 1, 1, 4, 4, 4, 7, 7, 7, 10, 10, 10, 0};
    for (int m = 0; m <= 13; ++m) {
        EXPECT_EQ(QuarterStartMonth(m), starts[m]) << m;
    }
    EXPECT_EQ(QuarterStartMonth(-1), 0);
}

}  // namespace
