// The running balances and cumulative totals of the ledger chains are window sums.  On random
// ledgers they must give exactly the rows of the literal self-joins they stand for: every row
// paired with the rows of its code (and item) that precede it or tie with it, grouped back, and
// summed.  The references below are those self-joins, written out.

#include <random>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/tests/BookQueryTestHelpers.h"
#include "core/db/DbConnection.h"
#include "core/db/DbTransaction.h"
#include "core/db/SavedQueries.h"

namespace {

const char kReferences[] = R"SQL(
CREATE VIEW ref_ZbmxA6 AS
SELECT a.kjdm, a.flag, a.kjfx, a.kjsx, a.year, a.month, a.day, a.pzh, a.fjs, a.zy, a.jfje, a.dfje,
       round(iif(a.kjfx = 0, (sum(b.jfje) - sum(b.dfje)), (sum(b.dfje) - sum(b.jfje))), 2) AS yeje
FROM ZbmxA5 a INNER JOIN ZbmxA5 b
  ON (a.kjdm = b.kjdm) AND ((a.month > b.month) OR (a.month = b.month AND a.pzh > b.pzh)
      OR (a.month = b.month AND a.pzh = b.pzh AND a.zy >= b.zy COLLATE GBK))
GROUP BY a.kjdm, a.flag, a.kjfx, a.kjsx, a.year, a.month, a.day, a.pzh, a.fjs, a.zy, a.jfje,
         a.dfje;

CREATE VIEW ref_ZbmxA10 AS
SELECT a.kjdm, a.kjfx, a.kjsx, a.year, a.month, sum(b.jfjeHJ) AS jfje, sum(b.dfjeHJ) AS dfje
FROM ZbmxA9 a INNER JOIN ZbmxA9 b ON (a.kjdm = b.kjdm) AND (a.month >= b.month)
GROUP BY a.kjdm, a.kjfx, a.kjsx, a.year, a.month;

CREATE VIEW ref_Zbzz4 AS
SELECT left(a.kjdm, len(b.dm)) AS kjdm, 3 AS flag, a.kjfx, a.year, a.month, a.day, a.pzh, a.fjs,
       a.zy, round(sum(a.jfJE), 2) AS jfjehj, round(sum(a.dfJE), 2) AS dfjehj
FROM _1km1yx_pzGL a INNER JOIN kjkmGL b ON b.jc = 1 AND left(a.kjdm, len(b.dm)) = b.dm
GROUP BY left(a.kjdm, len(b.dm)), a.kjfx, a.year, a.month, a.day, a.pzh, a.fjs, a.zy;

CREATE VIEW ref_Zbzz8 AS
SELECT left(a.kjdm, len(b.dm)) AS kjdm, a.kjfx, a.year, a.month,
       round(sum(a.jfJE), 2) AS jfjeHJ, round(sum(a.dfJE), 2) AS dfjeHJ
FROM _1km1yx_pzGL a INNER JOIN kjkmGL b ON b.jc = 1 AND left(a.kjdm, len(b.dm)) = b.dm
GROUP BY left(a.kjdm, len(b.dm)), a.kjfx, a.year, a.month;

CREATE VIEW ref_Zbzz6 AS
SELECT a.kjdm, a.flag, a.kjfx, a.year, a.month, a.day, a.pzh, a.fjs, a.zy, a.jfje, a.dfje,
       round(iif(a.kjfx = 0, (sum(b.jfje) - sum(b.dfje)), (sum(b.dfje) - sum(b.jfje))), 2) AS yeje
FROM Zbzz5 a INNER JOIN Zbzz5 b
  ON (a.kjdm = b.kjdm) AND ((a.month > b.month) OR (a.month = b.month AND a.pzh > b.pzh)
      OR (a.month = b.month AND a.pzh = b.pzh AND a.zy >= b.zy COLLATE GBK))
GROUP BY a.kjdm, a.flag, a.kjfx, a.year, a.month, a.day, a.pzh, a.fjs, a.zy, a.jfje, a.dfje;

CREATE VIEW ref_Zbzz10 AS
SELECT a.kjdm, a.kjfx, a.year, a.month,
       round(sum(b.jfjeHJ), 2) AS jfje, round(sum(b.dfjeHJ), 2) AS dfje
FROM Zbzz9 a INNER JOIN Zbzz9 b ON (a.kjdm = b.kjdm) AND (a.month >= b.month)
GROUP BY a.kjdm, a.kjfx, a.year, a.month;

CREATE VIEW ref_Zbmf6 AS
SELECT a.kjdm, a.fzdm1, a.flag, a.kjfx, a.kjsx, a.year, a.month, a.day, a.pzh, a.XhinPzh, a.fjs,
       a.zy, a.fzdm2, a.qtxx1, a.qtxx2, a.jfsl, a.jfje, a.dfsl, a.dfje,
       round(iif(a.kjfx = 0, (sum(b.jfsl) - sum(b.dfsl)), (sum(b.dfsl) - sum(b.jfsl))), 4) AS yesl,
       round(iif(a.kjfx = 0, (sum(b.jfje) - sum(b.dfje)), (sum(b.dfje) - sum(b.jfje))), 2) AS yeje
FROM Zbmf5 a INNER JOIN Zbmf5 b
  ON (a.kjdm = b.kjdm AND a.fzdm1 = b.fzdm1)
     AND ((a.month > b.month) OR (a.month = b.month AND a.pzh > b.pzh)
          OR (a.month = b.month AND a.pzh = b.pzh AND a.XhinPzh >= b.XhinPzh))
GROUP BY a.kjdm, a.fzdm1, a.flag, a.kjfx, a.kjsx, a.year, a.month, a.day, a.pzh, a.XhinPzh,
         a.fjs, a.zy, a.fzdm2, a.qtxx1, a.qtxx2, a.jfsl, a.jfje, a.dfsl, a.dfje;

CREATE VIEW ref_Zbmf10 AS
SELECT a.kjdm, a.fzdm1, a.kjfx, a.kjsx, a.year, a.month,
       round(sum(b.jfslHJ), 4) AS jfsl, round(sum(b.jfjeHJ), 2) AS jfje,
       round(sum(b.dfslHJ), 4) AS dfsl, round(sum(b.dfjeHJ), 2) AS dfje
FROM Zbmf9 a INNER JOIN Zbmf9 b
  ON (a.kjdm = b.kjdm AND a.fzdm1 = b.fzdm1) AND (a.month >= b.month)
GROUP BY a.kjdm, a.fzdm1, a.kjfx, a.kjsx, a.year, a.month;
)SQL";

// Each window view (and the general ledger's roll-up of voucher lines to their first-level
// accounts) with the order that lists its rows one by one; its reference is ref_<view>.
struct Pair {
    const char* view;
    const char* order;
};
const Pair kPairs[] = {
    {"ZbmxA6", "kjdm, flag, kjfx, kjsx, year, month, day, pzh, fjs, zy, jfje, dfje"},
    {"ZbmxA10", "kjdm, kjfx, kjsx, year, month"},
    {"Zbzz4", "kjdm, flag, kjfx, year, month, day, pzh, fjs, zy"},
    {"Zbzz8", "kjdm, kjfx, year, month"},
    {"Zbzz6", "kjdm, flag, kjfx, year, month, day, pzh, fjs, zy, jfje, dfje"},
    {"Zbzz10", "kjdm, kjfx, year, month"},
    {"Zbmf6",
     "kjdm, fzdm1, flag, kjfx, kjsx, year, month, day, pzh, XhinPzh, fjs, zy, fzdm2, qtxx1, "
     "qtxx2, jfsl, jfje, dfsl, dfje"},
    {"Zbmf10", "kjdm, fzdm1, kjfx, kjsx, year, month"},
};

// Codes of the voucher lines: leaves of both sides under one first-level account, a leaf whose
// first-level account exists but which is itself missing from the chart (and which begins with
// the codes of two first-level accounts, 3001 and 30), and one whose whole branch is missing (no
// side, no first-level account).
const char* const kCodes[] = {"1001",    "1002001", "1002002", "2001001",
                              "2001002", "3001001", "9001001"};
// Summaries: several per voucher make ties and orders; the empty text sorts first.
const char* const kSummaries[] = {"甲", "乙", "付款", "收款", "abc", ""};

class RunningBalanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_.Ok());
        std::vector<SavedQueries::Definition> definitions;
        QString error;
        ASSERT_TRUE(
            SavedQueries::ParseDefinitions(QString::fromUtf8(kReferences), &definitions, &error))
            << error.toStdString();
        DbConnection conn;
        ASSERT_TRUE(conn.Open(set_.Db()));
        ASSERT_TRUE(SavedQueries::CreateSavedQueries(conn, definitions, &error))
            << error.toStdString();
        ASSERT_TRUE(conn.ExecScript(QStringLiteral(
            "DELETE FROM pzGL; DELETE FROM yeGL; DELETE FROM kjkmGL;"
            "INSERT INTO kjkmGL (dm, mc, jc, mj, fx) VALUES "
            "('1001', '甲一', 1, 1, 0), ('1002', '甲二', 1, 0, 0), ('1002001', '借方', 2, 1, 0), "
            "('1002002', '贷方', 2, 1, 1), ('2001', '乙一', 1, 0, 1), ('2001001', '乙甲', 2, 1, "
            "1), "
            "('2001002', '乙乙', 2, 1, 1), ('3001', '丙一', 1, 0, 0), ('30', '丙', 1, 0, 0)")));
    }

    // Fills the ledger of one seed: opening rows and lines of 2023 (and a few of 2022).
    void MakeLedger(unsigned seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        auto cents = [&](int max) {
            return std::uniform_int_distribution<int>(-max * 100, max * 100)(rng) / 100.0;
        };
        auto quantity = [&]() {
            return pick(3) == 0 ? 0.0 : std::uniform_int_distribution<int>(0, 99999)(rng) / 1e4;
        };
        DbConnection conn;
        ASSERT_TRUE(conn.Open(set_.Db()));
        DbTransaction tx(conn);
        ASSERT_TRUE(tx.IsActive());
        ASSERT_TRUE(conn.Exec(QStringLiteral("DELETE FROM pzGL")));
        ASSERT_TRUE(conn.Exec(QStringLiteral("DELETE FROM yeGL")));
        for (const char* code : kCodes) {
            for (int item = 0; item < 3; ++item) {
                if (pick(5) < 2) {
                    continue;
                }
                const int month = std::vector<int>{1, 1, 3, 4}[pick(4)];
                ASSERT_TRUE(conn.Exec(
                    QStringLiteral(
                        "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, ncJE, jfjeLJ, "
                        "dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) "
                        "VALUES (2023, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {month, QString::fromLatin1(code), item, pick(4) == 0 ? 1 : 0, cents(9000),
                     month == 1 ? 0.0 : cents(3000), month == 1 ? 0.0 : cents(3000), cents(9000),
                     quantity(), quantity(), quantity(), quantity()}));
            }
        }
        const int lines = 60 + pick(140);
        std::set<double> amounts;  // no two lines alike
        for (int n = 0; n < lines; ++n) {
            const bool debit = pick(2) == 0;
            double amount = cents(5000);
            while (!amounts.insert(amount).second) {
                amount = cents(5000);
            }
            const double qty = quantity();
            const int month = 1 + pick(12);
            ASSERT_TRUE(conn.Exec(
                QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, "
                               "kjsx, fzdm1, fzdm2, qtxx1, jfSL, jfJE, dfSL, dfJE) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {pick(12) == 0 ? 2022 : 2023, month == 5 ? 6 : month, 1 + pick(3), 1 + pick(5),
                 1 + pick(3), pick(2), QString::fromUtf8(kSummaries[pick(6)]),
                 QString::fromLatin1(kCodes[pick(7)]), pick(4) == 0 ? 1 : 0, pick(3), pick(3),
                 pick(2) == 0 ? QVariant() : QVariant(QStringLiteral("支票")), debit ? qty : 0.0,
                 debit ? amount : 0.0, debit ? 0.0 : qty, debit ? 0.0 : amount}));
        }
        ASSERT_TRUE(tx.Commit());
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(RunningBalanceTest, WindowSumsGiveTheRowsOfTheSelfJoins) {
    const QVariantList ranges[] = {BookTest::Chart(2023),
                                   BookTest::Under(QStringLiteral("1002"), 2023),
                                   BookTest::One(QStringLiteral("2001002"), 2023)};
    int compared = 0;
    for (unsigned seed = 1; seed <= 25; ++seed) {
        MakeLedger(seed);
        for (const QVariantList& range : ranges) {
            for (const Pair& p : kPairs) {
                SCOPED_TRACE(std::string(p.view) + " seed " + std::to_string(seed) + " " +
                             range.front().toString().toStdString());
                const QString order = QString::fromLatin1(p.order);
                const QStringList rows = set_.Rows(QStringLiteral("select * from %1 order by %2")
                                                       .arg(QLatin1String(p.view), order),
                                                   range);
                const QStringList expected =
                    set_.Rows(QStringLiteral("select * from ref_%1 order by %2")
                                  .arg(QLatin1String(p.view), order),
                              range);
                ASSERT_EQ(rows, expected);
                compared += static_cast<int>(rows.size());
            }
        }
    }
    EXPECT_GT(compared, 10000);  // the ledgers were not empty
}

TEST_F(RunningBalanceTest, TiesShareOneBalance) {
    // Two rows of one code with the same month, number and summary (lines on different days)
    // are peers: both show the balance after both.
    ASSERT_TRUE(set_.Ok());
    set_.Exec(QStringLiteral(
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE) VALUES "
        "(2023, 2, 1, 1, 1, '甲', '1001', 10), (2023, 2, 2, 1, 2, '甲', '1001', 20), "
        "(2023, 2, 2, 1, 3, '乙', '1001', 40)"));
    EXPECT_EQ(set_.Rows(QStringLiteral("select day, zy, jfje, yeje from ZbmxA13 where flag = 3 "
                                       "order by day"),
                        BookTest::One(QStringLiteral("1001"), 2023)),
              (QStringList{QStringLiteral("1|甲|10|30"), QStringLiteral("2|甲|20|30"),
                           QStringLiteral("2|乙|40|70")}));
}

}  // namespace
