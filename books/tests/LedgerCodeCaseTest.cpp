// The ledgers take a code's letters without regard to case, as the code columns compare them:
// lines on B201 and on b201 under the chart's first-level account b2 are one account in the
// general ledger as in the detail and item ledgers, with one running balance.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/ledgers/LedgerRows.h"
#include "books/tests/BookQueryTestHelpers.h"

namespace {

using BookTest::One;
using BookTest::Under;

class LedgerCodeCaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_.Ok());
        for (const char* table : {"pzGL", "yeGL", "kjkmGL"}) {
            set_.Exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        }
        // The three-row book: the chart's b2, a January credit of 100 on B201, a June debit of
        // 500 on b201 (codes the chart lacks count as credit-sided).
        set_.Exec(
            QStringLiteral("INSERT INTO kjkmGL (dm, mc, jc, fx) VALUES ('b2', '应付款', 1, 1)"));
        const char* insert =
            "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
            "fzdm2, jfSL, jfJE, dfSL, dfJE) VALUES (2024, ?, ?, 1, 1, 0, ?, ?, 0, 0, 0, 0, ?, 0, "
            "?)";
        set_.Exec(QString::fromLatin1(insert),
                  {1, 5, QStringLiteral("付款"), QStringLiteral("B201"), 0, 100});
        set_.Exec(QString::fromLatin1(insert),
                  {6, 9, QStringLiteral("收款"), QStringLiteral("b201"), 500, 0});
    }

    QStringList Ledger(const QString& query, QVariantList values) const {
        values << 1 << 12;
        return set_.Rows(LedgerRows::LedgerMonthRangeSql(query), values,
                         {QStringLiteral("flag"), QStringLiteral("month"), QStringLiteral("zy"),
                          QStringLiteral("jfje"), QStringLiteral("dfje"), QStringLiteral("yeje")});
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(LedgerCodeCaseTest, OneAccountAndOneBalanceWhateverTheLettersCase) {
    const QStringList oneAccount{
        QStringLiteral("3|1|付款|0|100|100"),   QStringLiteral("8|1|月    计|0|100|0"),
        QStringLiteral("9|1|累    计|0|100|0"), QStringLiteral("3|6|收款|500|0|-400"),
        QStringLiteral("8|6|月    计|500|0|0"), QStringLiteral("9|6|累    计|500|100|0"),
    };
    const struct {
        const char* label;
        const char* query;
        QVariantList range;
    } cases[] = {
        {"general ledger of b2", "Zbzz13", Under(QStringLiteral("b2"), 2024)},
        {"general ledger of B2", "Zbzz13", Under(QStringLiteral("B2"), 2024)},
        {"general ledger of the chart", "Zbzz13", BookTest::Chart(2024)},
        {"detail ledger of b201", "ZbmxA13", One(QStringLiteral("b201"), 2024)},
        {"detail ledger of B201", "ZbmxA13", One(QStringLiteral("B201"), 2024)},
        {"item ledger of b201", "Zbmf14", One(QStringLiteral("b201"), 2024)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Ledger(QString::fromLatin1(c.query), c.range), oneAccount);
    }
    // The general ledger names the account as the chart spells it.
    EXPECT_EQ(set_.Rows(QStringLiteral("select distinct kjdm from Zbzz13"),
                        Under(QStringLiteral("B2"), 2024)),
              QStringList{QStringLiteral("b2")});
}

}  // namespace
