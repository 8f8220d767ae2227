#include "core/text/NumberText.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

TEST(NumberText, WritesGeneralFormatWith15Digits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12, "12"},
        {0.5, "0.5"},
        {3, "3"},
        {-4, "-4"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {5.8000000000000001, "5.8"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {0.0000015, "1.5E-6"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {123456.789, "123456.789"},
        {-0.000123, "-0.000123"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToText(c.value), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(NumberText, ReadsWholeTextsOnly) {
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"12", true, 12},    {" 7 ", true, 7},    {"-3.5", true, -3.5},
        {"+2", true, 2},     {".", true, 0},      {".5", true, 0.5},
        {"5.", true, 5},     {"1e3", true, 1000}, {"1E-2", true, 0.01},
        {"", false, 0},      {"abc", false, 0},   {"1,000", false, 0},
        {"1e", false, 0},    {"--1", false, 0},   {"1.2.3", false, 0},
        {"1e999", false, 0}, {"-", false, 0},     {"5 5", false, 0},
        {"-.", true, 0},     {"1e+", false, 0},   {" 1.5e-3 ", true, 0.0015},
        {".e5", false, 0},  // an exponent needs a digit before it
    };
    for (const auto& c : cases) {
        const std::optional<double> v = TextToFloat(QString::fromLatin1(c.text));
        EXPECT_EQ(v.has_value(), c.number) << c.text;
        if (v && c.number) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
}

TEST(NumberText, PrefixReaderStopsAtTheFirstCharacterOutsideTheNumber) {
    const struct {
        const char* text;
        qsizetype end;
        bool digits;
        bool point;
        double value;
    } cases[] = {
        {"", 0, false, false, 0},      {"  -12.5+3", 7, true, true, -12.5},
        {"1e5x", 3, true, false, 1e5}, {"1E-6", 4, true, false, 1e-6},
        {"1e", 1, true, false, 1},     {"2e+*", 1, true, false, 2},
        {".", 1, false, true, 0},      {".e5", 1, false, true, 0},
        {"1.2.3", 3, true, true, 1.2}, {"+", 1, false, false, 0},
        {"1,000", 1, true, false, 1},
    };
    for (const auto& c : cases) {
        const NumberPrefix read = ReadNumberPrefix(QString::fromLatin1(c.text));
        EXPECT_EQ(read.end, c.end) << c.text;
        EXPECT_EQ(read.digits, c.digits) << c.text;
        EXPECT_EQ(read.point, c.point) << c.text;
        EXPECT_DOUBLE_EQ(read.value, c.value) << c.text;
    }
    EXPECT_TRUE(std::isinf(ReadNumberPrefix(QStringLiteral("1e999")).value));
}

}  // namespace
