// The data check's context and the window's rules: the code rule's levels, the period condition,
// the period typed, the proposal of a ticked set, the bars, the footer's seconds.

#include "vouchers/check/PzJcCore.h"

#include <gtest/gtest.h>

#include "core/base/MessageRecorder.h"
#include "tests/support/QtPrinters.h"
#include "vouchers/check/PzJcContext.h"
#include "vouchers/check/PzJcRun.h"

// Checks the small text and number steps around a data check with fixed inputs and exact expected
// results. The first two tests walk tables of cases, tracing each case so that a failure names its
// row, and the others call a function directly on single values. The tests share no state, so they
// can run in any order.
TEST(PzJcCoreTest, LevelsOfTheCodeRule) {
    struct Case {
        QString kjgs;
        std::vector<int> lengths;  // levels 1..8
        std::vector<int> ends;
        int kjdmLen;
    };
    // Each end is the sum of the lengths so far: 4222 gives 4, 4+2=6, 8 and 10. Levels the rule
    // doesn't use have end 0 rather than repeating 10, and the full code length is the last end
    // that isn't 0. An empty rule gives zeros throughout.
    const std::vector<Case> cases{
        {QStringLiteral("4222"), {4, 2, 2, 2, 0, 0, 0, 0}, {4, 6, 8, 10, 0, 0, 0, 0}, 10},
        {QStringLiteral(" 4333 "), {4, 3, 3, 3, 0, 0, 0, 0}, {4, 7, 10, 13, 0, 0, 0, 0}, 13},
        {QStringLiteral("32222222"), {3, 2, 2, 2, 2, 2, 2, 2}, {3, 5, 7, 9, 11, 13, 15, 17}, 17},
        {QString(), {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.kjgs));
        PzJcSetRow row;
        row.kjgs = c.kjgs;
        const PzJcContext ctx = LoadPzJcContext(row, {2024, 1, 7});
        EXPECT_EQ(ctx.PzJcKjgs, c.kjgs.trimmed());
        // The context's arrays count levels from 1, the vectors of the case from 0, hence the
        // level - 1.
        for (int level = 1; level <= 8; ++level) {
            EXPECT_EQ(ctx.PzJcLevelLen[level], c.lengths[level - 1]) << level;
            EXPECT_EQ(ctx.PzJcLevelEnd[level], c.ends[level - 1]) << level;
        }
        EXPECT_EQ(ctx.PzJcKjdmLen, c.kjdmLen);
        // The text is compared to the letter, spaces included; both months belong to the period.
        EXPECT_EQ(ctx.PzJcWhereYM,
                  QStringLiteral("(( year = 2024) and (( month >= 1) and ( month <= 7)))"));
    }
}

TEST(PzJcCoreTest, ThePeriodTyped) {
    struct Case {
        const char* label;
        QString year, month1, month2;
        bool ok;
        QString message;
    };
    // An empty message on a refused case means that its wording is left open; that one message
    // appears is still checked.
    const std::vector<Case> cases{
        {"a period", QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("7"), true, {}},
        {"one month", QStringLiteral(" 2024 "), QStringLiteral("3"), QStringLiteral("3"), true, {}},
        {"a year of 3 digits", QStringLiteral("202"), QStringLiteral("1"), QStringLiteral("7"),
         false, QStringLiteral("年太短,请检查!")},
        {"a year of 5 digits", QStringLiteral("20245"), QStringLiteral("1"), QStringLiteral("7"),
         false, QStringLiteral("年太长,请检查!")},
        {"a year that is no number", QStringLiteral("二〇二四"), QStringLiteral("1"),
         QStringLiteral("7"), false, QString()},
        {"a first month that is no number", QStringLiteral("2024"), QStringLiteral("a"),
         QStringLiteral("7"), false, QString()},
        {"month 13", QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("13"), false,
         QString()},
        {"the last month before the first", QStringLiteral("2024"), QStringLiteral("5"),
         QStringLiteral("4"), false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh recorder for each case keeps the count below from including an earlier case's
        // message.
        MessageRecorder messages;
        const std::optional<PzJcPeriod> period = ParsePzJcPeriod(c.year, c.month1, c.month2);
        EXPECT_EQ(period.has_value(), c.ok);
        EXPECT_EQ(messages.Texts().size(), c.ok ? 0 : 1);
        if (!c.message.isEmpty()) {
            // value(0) gives an empty string when nothing was recorded, so a missing message fails
            // the comparison instead of reading past the list.
            EXPECT_EQ(messages.Texts().value(0), c.message);
        }
    }
    MessageRecorder messages;
    const std::optional<PzJcPeriod> period =
        ParsePzJcPeriod(QStringLiteral("2024"), QStringLiteral("1"), QStringLiteral("7"));
    // Ends the test here when there is no period, since the lines below dereference it.
    ASSERT_TRUE(period);
    EXPECT_EQ(period->year, 2024);
    EXPECT_EQ(period->month1, 1);
    EXPECT_EQ(period->month2, 7);
}

TEST(PzJcCoreTest, TickingASetProposesItsBookkeepingYearAndMonths) {
    const PzJcProposal p = ProposePzJcPeriod(QStringLiteral("2024.7"));
    EXPECT_EQ(p.year, QStringLiteral("2024"));
    EXPECT_EQ(p.month1, QStringLiteral("1"));
    EXPECT_EQ(p.month2, QStringLiteral("7"));
    // A month of two digits must come through whole.
    EXPECT_EQ(ProposePzJcPeriod(QStringLiteral("2023.12")).month2, QStringLiteral("12"));
    EXPECT_EQ(PzJcYmText(2024, 7), QStringLiteral("2024.7"));
    EXPECT_EQ(PzJcSetListCaption(3), QStringLiteral("选择账套( 共 3 个)"));
}

TEST(PzJcCoreTest, ABarPastItsEndStartsOver) {
    EXPECT_EQ(StepPzJcBar(0, 0, 66), 1);
    EXPECT_EQ(StepPzJcBar(65, 0, 66), 66);
    // The end itself is shown before the bar wraps: 65 goes to 66, and the next step goes to 0.
    EXPECT_EQ(StepPzJcBar(66, 0, 66), 0);
    EXPECT_EQ(StepPzJcBar(2, 0, 2), 0);
}

TEST(PzJcCoreTest, TheFooterCountsWholeSeconds) {
    const QDateTime start(QDate(2024, 3, 31), QTime(10, 0, 0));
    // 59.9 seconds count as 59: the fraction is dropped, where rounding would give 60.
    EXPECT_EQ(PzJcElapsedSeconds(start, start.addMSecs(59900)), 59);
    EXPECT_EQ(PzJcElapsedSeconds(start, start.addMSecs(60000)), 60);
    EXPECT_EQ(PzJcElapsedSeconds(start, start.addMSecs(999)), 0);
}
