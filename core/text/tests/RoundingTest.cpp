#include "core/text/Rounding.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

struct RoundCase {
    const char* label;
    double value;
    int decimals;
    double expected;
};

TEST(RoundTo, DecidesOnTheShownDecimalValueWithTiesToEven) {
    const RoundCase cases[] = {
        {"tie down to even", 0.125, 2, 0.12},
        {"binary noise below a tie", 2.675, 2, 2.68},
        {"binary noise below a tie, even", 1.005, 2, 1.00},
        {"odd digit goes up", 1.015, 2, 1.02},
        {"negative tie to even", -2.5, 0, -2.0},
        {"negative tie up to even", -3.5, 0, -4.0},
        {"negative cents", -0.125, 2, -0.12},
        {"above tie", 0.1251, 2, 0.13},
        {"carry through nines", 9.995, 2, 10.0},
        {"carry at units", 99.5, 0, 100.0},
        {"sum noise", 0.1 + 0.2, 2, 0.3},
        {"large amount", 1234567.891, 2, 1234567.89},
        {"below half a cent", 0.0049, 2, 0.0},
        {"tiny value", 1e-20, 2, 0.0},
        {"already exact", 12.34, 2, 12.34},
        {"four places", 1.23455, 4, 1.2346},
        {"fifteen digits kept", 123456789012.345, 2, 123456789012.34},
    };
    for (const RoundCase& c : cases) {
        EXPECT_EQ(RoundTo(c.value, c.decimals), c.expected) << c.label;
    }
}

TEST(RoundTo, TheShortWayGivesWhatTheDigitsGive) {
    // Amounts, sums of amounts with binary noise, quantities and prices of every size, ties and
    // near-ties included: bit for bit the result of the digit-by-digit rule.
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<std::int64_t> cents(-10000000000, 10000000000);
    std::uniform_real_distribution<double> any(-1e7, 1e7);
    std::uniform_int_distribution<int> places(0, 10);
    int checked = 0;
    for (int n = 0; n < 200000; ++n) {
        double value = 0;
        switch (n % 5) {
            case 0:  // a whole amount in cents
                value = static_cast<double>(cents(rng)) / 100.0;
                break;
            case 1:  // a sum with noise
                value = static_cast<double>(cents(rng)) / 100.0 + 0.1 + 0.2 - 0.3;
                break;
            case 2:  // a tie at some place
                value =
                    (static_cast<double>(cents(rng) % 100000) + 0.5) / std::pow(10.0, places(rng));
                break;
            case 3:
                value = any(rng);
                break;
            default:
                value = any(rng) * std::pow(10.0, places(rng) - 12);
                break;
        }
        const int decimals = places(rng);
        const double fast = RoundTo(value, decimals);
        const double slow = RoundToByDigits(value, decimals);
        ASSERT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0)
            << std::setprecision(17) << value << " to " << decimals << ": " << fast << " / "
            << slow;
        ++checked;
    }
    EXPECT_EQ(checked, 200000);
}

TEST(RoundTo, NeverGivesNegativeZero) {
    EXPECT_FALSE(std::signbit(RoundTo(-0.004, 2)));
    EXPECT_FALSE(std::signbit(RoundTo(-0.0, 2)));
}

TEST(RoundTo, LeavesNonFiniteValues) {
    EXPECT_TRUE(std::isnan(RoundTo(std::nan(""), 2)));
    EXPECT_EQ(RoundTo(INFINITY, 2), INFINITY);
}

TEST(Cents, ComparesWholeCents) {
    EXPECT_EQ(ToCents(0.1 + 0.2), 30);
    EXPECT_EQ(ToCents(2.675), 268);
    EXPECT_EQ(ToCents(-1234.565), -123456);
    EXPECT_TRUE(SameCents(100.004, 100.0));
    EXPECT_FALSE(SameCents(100.006, 100.0));
    double sum = 0;
    for (int i = 0; i < 10; ++i) {
        sum += 0.1;
    }
    EXPECT_TRUE(SameCents(sum, 1.0));
}

TEST(FormatAmount, ShowsThousandsAndTwoDecimalsInTwelveColumns) {
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {1234.5, "    1,234.50"},        {0.0, "        0.00"},     {-0.001, "        0.00"},
        {-1234567.891, "-1,234,567.89"}, {999.995, "    1,000.00"}, {100, "      100.00"},
        {-5.5, "       -5.50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAmount(c.value), QString::fromUtf8(c.shown)) << c.value;
    }
    EXPECT_EQ(FormatNumber(1234.5678, 0, 3), QStringLiteral("1,234.568"));
}

}  // namespace
