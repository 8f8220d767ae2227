#include "core/text/TextTrim.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/app/PasswordHash.h"

namespace {

TEST(TextTrimTest, DropsBlanksAndControlsAtBothEndsOnly) {
    const struct {
        const char* label;
        QString text;
        QString trimmed;
    } cases[] = {
        {"empty", QString(), QString()},
        {"only blanks and controls", QStringLiteral(" \t\r\n\x01"), QString()},
        {"tab and newline around a folder", QStringLiteral("\t/srv/账务 \n"),
         QStringLiteral("/srv/账务")},
        {"ideographic and no-break spaces", QStringLiteral("\u3000张三\u00a0"),
         QStringLiteral("张三")},
        {"control of the C1 range", QStringLiteral("\u0085ab\u009f"), QStringLiteral("ab")},
        {"blanks inside stay", QStringLiteral(" 甲  乙 "), QStringLiteral("甲  乙")},
        {"case is kept", QStringLiteral(" AbC "), QStringLiteral("AbC")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimBlanksAndControls(c.text), c.trimmed) << c.label;
        // Operators' codes, names and passwords are trimmed the same way, then lower-cased.
        EXPECT_EQ(NormalizeLoginText(c.text), c.trimmed.toLower()) << c.label;
    }
}

}  // namespace
