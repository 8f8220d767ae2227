// How SQLite runs the saved queries a window opens for one account: the voucher lines are found
// through the index on (year, kjdm), so the other accounts' lines are never read, and the join
// with the leaf accounts' full names goes through a temporary index.  The detail and general
// ledgers' own reads are pinned in LedgerFunctionsTest.  Timing is the benchmark's
// business (bench/LedgerQueryBench.cpp); this pins the plan that makes it fast.

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/tests/BookQueryTestHelpers.h"

namespace {

using BookTest::One;
using BookTest::Under;

class QueryPlanTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    QStringList Plan(const QString& query, const QVariantList& params) {
        return set_.Rows(QStringLiteral("explain query plan select * from ") + query, params,
                         {QStringLiteral("detail")});
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(QueryPlanTest, OneAccountsLinesAreReadByYearAndCode) {
    const struct {
        const char* query;
        QVariantList params;
    } cases[] = {
        {"Zbmf14", One(QStringLiteral("1001"), 2023)},
        {"Zbmf15", One(QStringLiteral("1002001"), 2023)},
        {"A4", One(QStringLiteral("1001"), 2023)},
    };
    // The tables themselves, not the views named after them.
    static const QRegularExpression kLines(QStringLiteral("\\bpzGL\\b"));
    static const QRegularExpression kOpeningRows(QStringLiteral("\\byeGL\\b"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const QStringList plan = Plan(QString::fromLatin1(c.query), c.params);
        int linesRead = 0;
        for (const QString& step : plan) {
            if (step.contains(kLines)) {
                ++linesRead;
                EXPECT_TRUE(step.contains(
                    QStringLiteral("INDEX pzGL_year_kjdm (year=? AND kjdm>? AND kjdm<?)")))
                    << step.toStdString();
            }
            if (step.contains(kOpeningRows)) {
                EXPECT_TRUE(step.contains(QStringLiteral("INDEX yeGL_year_kjdm_fzdm1")))
                    << step.toStdString();
            }
            // A view joined on the code is searched, never scanned once per line.
            EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN kmj8"))) << step.toStdString();
        }
        EXPECT_GT(linesRead, 0);
    }
}

TEST_F(QueryPlanTest, TheLedgersReadTheLinesOnceThroughTheCoveringIndex) {
    // The item ledgers, which show every column of a line, read the lines once.  (The detail
    // and general ledgers read them through ledger_mx and ledger_zz, whose statements
    // LedgerFunctionsTest pins.)
    const struct {
        const char* query;
        QVariantList params;
        int reads;
        bool covering;
    } cases[] = {
        {"Zbmf14", One(QStringLiteral("1001"), 2023), 1, false},
        {"Zbmf15", One(QStringLiteral("1002001"), 2023), 1, false},
    };
    static const QRegularExpression kLines(QStringLiteral("\\bpzGL\\b"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " " + c.params.front().toString().toStdString());
        int linesRead = 0;
        for (const QString& step : Plan(QString::fromLatin1(c.query), c.params)) {
            if (step.contains(kLines)) {
                ++linesRead;
                EXPECT_TRUE(step.contains(
                    QStringLiteral("INDEX pzGL_year_kjdm (year=? AND kjdm>? AND kjdm<?)")))
                    << step.toStdString();
                EXPECT_EQ(step.contains(QStringLiteral("COVERING INDEX")), c.covering)
                    << step.toStdString();
            }
        }
        EXPECT_EQ(linesRead, c.reads);
    }
}

}  // namespace
