// How SQLite runs the saved queries a window opens for one account: the voucher lines are found
// through the index on (year, kjdm), so the other accounts' lines are never read, and the join
// with the leaf accounts' full names goes through a temporary index.  The ledgers' own reads
// (ZbmxA13, Zbzz13, Zbmf13 and the views on them) are pinned in LedgerFunctionsTest.  Timing is the
// benchmark's business (bench/LedgerQueryBench.cpp); this pins the plan that makes it fast.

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

}  // namespace
