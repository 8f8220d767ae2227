// The desktop's opener as the program starts it: its argument, its failure status and its
// death reported when it ends, and no opener to start said at once.  The opener is a script
// put first on the search path (FakeOpener).

#include "core/platform/DesktopShell.h"

#include <gtest/gtest.h>

#include "tests/support/FakeOpener.h"

namespace {

using TestSupport::EventsUntil;
using TestSupport::FakeOpener;

TEST(DesktopShellTest, AnOpenerThatEndsWithAFailureIsReportedWhenItEnds) {
    const QString path = QStringLiteral("/tmp/报表 输出/资产负债表.xlsx");
    const struct {
        const char* label;
        int status;  // below 0: killed
    } cases[] = {{"no method available", 3}, {"the action failed", 4}, {"killed", -1}};
    for (const auto& c : cases) {
        FakeOpener opener(c.status);
        int failures = 0;
        ASSERT_TRUE(CurrentDesktopShell().OpenDocument(path, [&] { ++failures; })) << c.label;
        ASSERT_TRUE(EventsUntil([&] { return failures > 0; })) << c.label;
        EXPECT_EQ(opener.Opened(), path + u'\n') << c.label;
        int webFailures = 0;
        ASSERT_TRUE(CurrentDesktopShell().OpenWebAddress(QStringLiteral("https://example.org/"),
                                                         [&] { ++webFailures; }))
            << c.label;
        ASSERT_TRUE(EventsUntil([&] { return webFailures > 0; })) << c.label;
        EXPECT_EQ(failures, 1) << c.label;
        EXPECT_EQ(webFailures, 1) << c.label;
    }
}

TEST(DesktopShellTest, AnOpenerThatSucceedsReportsNothing) {
    int failures = 0;
    {
        FakeOpener opener(0);
        ASSERT_TRUE(
            CurrentDesktopShell().OpenDocument(QStringLiteral("/tmp/a.xlsx"), [&] { ++failures; }));
        ASSERT_TRUE(EventsUntil([&] { return !opener.Opened().isEmpty(); }));
    }
    // a failing opener started after it: its report comes, the first one's never
    FakeOpener failing(3);
    int later = 0;
    ASSERT_TRUE(StartDesktopOpener(QStringLiteral("/tmp/b.xlsx"), [&] { ++later; }));
    ASSERT_TRUE(EventsUntil([&] { return later > 0; }));
    EXPECT_EQ(failures, 0);
}

TEST(DesktopShellTest, NoOpenerToStartIsSaidAtOnce) {
    FakeOpener none(0, false);
    int failures = 0;
    EXPECT_FALSE(
        CurrentDesktopShell().OpenDocument(QStringLiteral("/tmp/a.xlsx"), [&] { ++failures; }));
    EXPECT_FALSE(StartDesktopOpener(QStringLiteral("https://example.org/"), {}));
    EXPECT_EQ(failures, 0);
}

}  // namespace
