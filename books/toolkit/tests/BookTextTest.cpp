// Numbers and list entries of the book windows.

#include <gtest/gtest.h>

#include <random>

#include "books/toolkit/BookText.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

namespace {

TEST(BookTextTest, FiguresInTheirPlainAndShownForms) {
    struct Case {
        double value;
        int decimals;
        const char* plain;
        const char* shown;  // "%12.2n" or "%14.4n", trimmed
    };
    const Case cases[] = {
        {1234567.891, 2, "1234567.89", "1,234,567.89"},
        {0.004, 2, "0", "0.00"},
        {-0.004, 2, "0", "0.00"},
        {100.004, 2, "100", "100.00"},
        {2.675, 2, "2.68", "2.68"},  // a tie goes to the even digit: 2.68
        {-1234.5, 2, "-1234.5", "-1,234.50"},
        {7.12345, 4, "7.1234", "7.1234"},
        {0, 2, "0", "0.00"},
    };
    for (const Case& c : cases) {
        const QString plain = BookText::PlainNumber(c.value, c.decimals);
        EXPECT_EQ(plain, QString::fromUtf8(c.plain)) << c.value;
        EXPECT_EQ(BookText::CellFigure(plain, c.decimals == 2 ? 12 : 14, c.decimals).trimmed(),
                  QString::fromUtf8(c.shown))
            << c.value;
    }
    // "%12.2n" pads to 12 characters.
    EXPECT_EQ(BookText::FormatN(1234.5, 12, 2), QStringLiteral("    1,234.50"));
    EXPECT_EQ(BookText::FormatN(1234567.891, 12, 2), QStringLiteral("1,234,567.89"));
    // A blank cell stays blank; a text that is no number is shown as it is.
    EXPECT_EQ(BookText::CellFigure(QStringLiteral("  "), 12, 2), QString());
    EXPECT_EQ(BookText::CellFigure(QStringLiteral("月    计"), 12, 2), QStringLiteral("月    计"));
    EXPECT_TRUE(BookText::EqualCents(100.004, 100.000));
    EXPECT_FALSE(BookText::EqualCents(100.006, 100.000));
    EXPECT_EQ(BookText::GeneralNumber(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(BookText::GeneralNumber(1234567.5), QStringLiteral("1234567.5"));
}

TEST(BookTextTest, PlainNumberIsTheRoundingRuleOfEveryFigure) {
    // The fast path agrees with the one rounding rule (ties to even on the 15-digit decimal
    // form) for amounts of cents, near-ties, quantities and prices of every size.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<qint64> units(-99999999999LL, 99999999999LL);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = i % 2 == 0 ? 2 : 4;
        const int extra = i % 3;  // 0: exact, 1: a half beyond, 2: a little noise
        double value = static_cast<double>(units(rng)) / (decimals == 2 ? 1000.0 : 100000.0);
        if (extra == 1) {
            value = (std::floor(value * 100) + 0.5) / 100;
        } else if (extra == 2) {
            value += noise(rng) * 1e-12;
        }
        const double rounded = RoundTo(value, decimals);
        const QString expected = rounded == 0.0 ? QStringLiteral("0") : FloatToText(rounded);
        ASSERT_EQ(BookText::PlainNumber(value, decimals), expected)
            << QString::number(value, 'g', 17).toStdString() << " at " << decimals;
    }
    EXPECT_EQ(BookText::PlainNumber(1e12 + 0.125, 2), QStringLiteral("1000000000000.12"));
}

TEST(BookTextTest, ListEntriesReadBackByPosition) {
    const QString km =
        BookText::KmEntry(QStringLiteral("1002001"), QStringLiteral("银行存款  工商银行"), 12);
    EXPECT_EQ(km, QStringLiteral("1002001     银行存款  工商银行"));
    EXPECT_EQ(BookText::KmEntryCode(km, 12), QStringLiteral("1002001"));
    EXPECT_EQ(BookText::KmEntryName(km, 12), QStringLiteral("银行存款  工商银行"));
    // A code longer than the width is cut.
    EXPECT_EQ(BookText::KmEntryCode(
                  BookText::KmEntry(QStringLiteral("12345"), QStringLiteral("x"), 3), 3),
              QStringLiteral("123"));
    const QString fz = BookText::FzEntry(QStringLiteral("华东公司"), QStringLiteral("11"));
    EXPECT_EQ(BookText::FzEntryName(fz), QStringLiteral("华东公司"));
    EXPECT_EQ(BookText::FzEntryId(fz), QStringLiteral("11"));
    // An item without a name (its id used but no item row) keeps its id.
    EXPECT_EQ(BookText::FzEntryId(BookText::FzEntry(QString(), QStringLiteral("99"))),
              QStringLiteral("99"));
    EXPECT_EQ(BookText::FzEntryName(BookText::FzEntry(QString(), QStringLiteral("99"))), QString());
}

TEST(BookTextTest, FilterIgnoresLetterCase) {
    EXPECT_TRUE(BookText::FilterMatches(QString(), {QStringLiteral("x")}));
    EXPECT_TRUE(BookText::FilterMatches(QStringLiteral("KCX"),
                                        {QStringLiteral("1001"), QStringLiteral("kcxj")}));
    EXPECT_TRUE(BookText::FilterMatches(QStringLiteral("现金"), {QStringLiteral("库存现金")}));
    EXPECT_FALSE(BookText::FilterMatches(QStringLiteral("yh"),
                                         {QStringLiteral("1001"), QStringLiteral("kcxj")}));
}

}  // namespace
