// The month-end balances of JDY_YM_Kmfz5 and the next-year openings of NC6 on random ledgers,
// against the same figures computed here from the rows: for every account and item and every
// month, the year opening plus the year's movements up to the month (those the opening row
// carries once its month is reached, and the voucher lines) on the account's side; and NC6 gives
// the balance at the end of December.  JDY_YM_Kmfz3, which computes the month's and the
// year-to-date movements in one pass, must also give exactly the rows of the chain it stands for
// (JDY_YM_Kmfz3_3 joined with JDY_YM_Kmfz2).

#include <map>
#include <optional>
#include <random>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/tests/BookQueryTestHelpers.h"
#include "core/db/DbConnection.h"
#include "core/db/DbTransaction.h"
#include "core/db/SavedQueries.h"
#include "core/text/Rounding.h"

namespace {

const char kReference[] = R"SQL(
CREATE VIEW ref_JDY_YM_Kmfz3 AS
SELECT qp('myYear') AS year, qp('myMonth') AS month, a.*,
       b.jfslLJ, b.jfjeLJ, b.dfslLJ, b.dfjeLJ
FROM JDY_YM_Kmfz3_3 a LEFT JOIN JDY_YM_Kmfz2 b ON (a.kjdm IS b.kjdm) AND (a.fzdm1 IS b.fzdm1);
)SQL";

// Leaves of both sides, a leaf missing from the chart under an existing first-level account and
// one whose whole branch is missing (both credit-sided).
const char* const kCodes[] = {"1001",    "1002001", "1002002", "2001001",
                              "2001002", "3001001", "9001001"};
const std::map<QString, int> kSides{{QStringLiteral("1001"), 0},
                                    {QStringLiteral("1002001"), 0},
                                    {QStringLiteral("1002002"), 1},
                                    {QStringLiteral("2001001"), 1},
                                    {QStringLiteral("2001002"), 1}};
constexpr int kYear = 2023;

// An account and item; the item Null (no value) is a key of its own.
using Key = std::pair<QString, std::optional<int>>;

struct Opening {
    int month = 1;
    double nc = 0, jfLJ = 0, dfLJ = 0;        // amounts
    double ncSl = 0, jfSlLJ = 0, dfSlLJ = 0;  // quantities
};

struct Line {
    int month = 1;
    std::optional<double> jf, df, jfSl, dfSl;  // Null when not set
};

struct Ledger {
    std::map<Key, Opening> openings;
    std::map<Key, std::vector<Line>> lines;  // of the year
};

QString KeyText(const Key& key) {
    return key.first + u'|' + (key.second ? QString::number(*key.second) : QStringLiteral("NULL"));
}

bool DebitSided(const QString& code) {
    auto it = kSides.find(code);
    return it != kSides.end() && it->second == 0;
}

// The balance (amount, quantity) of a key at the end of `month`; nullopt when the key has no
// row at that month (no opening row and no line up to the month).
std::optional<std::pair<double, double>> Expected(const Ledger& ledger, const Key& key, int month) {
    double jf = 0, df = 0, jfSl = 0, dfSl = 0;
    bool present = false;
    double nc = 0, ncSl = 0;
    if (auto o = ledger.openings.find(key); o != ledger.openings.end()) {
        present = true;
        nc = o->second.nc;
        ncSl = o->second.ncSl;
        if (o->second.month <= month) {
            jf += o->second.jfLJ;
            df += o->second.dfLJ;
            jfSl += o->second.jfSlLJ;
            dfSl += o->second.dfSlLJ;
        }
    }
    if (auto l = ledger.lines.find(key); l != ledger.lines.end()) {
        for (const Line& line : l->second) {
            if (line.month > month) {
                continue;
            }
            present = true;
            jf += line.jf.value_or(0);
            df += line.df.value_or(0);
            jfSl += line.jfSl.value_or(0);
            dfSl += line.dfSl.value_or(0);
        }
    }
    if (!present) {
        return std::nullopt;
    }
    const int sign = DebitSided(key.first) ? 1 : -1;
    return std::make_pair(nc + sign * (jf - df), ncSl + sign * (jfSl - dfSl));
}

class BalancePropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_.Ok());
        std::vector<SavedQueries::Definition> definitions;
        QString error;
        ASSERT_TRUE(
            SavedQueries::ParseDefinitions(QString::fromUtf8(kReference), &definitions, &error))
            << error.toStdString();
        DbConnection conn;
        ASSERT_TRUE(conn.Open(set_.Db()));
        ASSERT_TRUE(SavedQueries::CreateSavedQueries(conn, definitions, &error))
            << error.toStdString();
        ASSERT_TRUE(conn.ExecScript(
            QStringLiteral("DELETE FROM pzGL; DELETE FROM yeGL; DELETE FROM kjkmGL;"
                           "INSERT INTO kjkmGL (dm, mc, jc, mj, fx, sx) VALUES "
                           "('1001', '甲一', 1, 1, 0, 0), ('1002', '甲二', 1, 0, 0, 0), "
                           "('1002001', '借方', 2, 1, 0, 4), ('1002002', '贷方', 2, 1, 1, 1), "
                           "('2001', '乙一', 1, 0, 1, 0), ('2001001', '乙甲', 2, 1, 1, 1), "
                           "('2001002', '乙乙', 2, 1, 1, 0), ('3001', '丙一', 1, 0, 0, 0)")));
    }

    // Writes a random ledger of one seed: at most one opening row per key in kYear (at month 1
    // or at the start month 4, its balance JE consistent with its year opening and earlier
    // movements), lines of kYear and of the year before, some amounts Null, some items Null.
    Ledger MakeLedger(unsigned seed) {
        Ledger ledger;
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        auto cents = [&](int max) {
            return std::uniform_int_distribution<int>(-max * 100, max * 100)(rng) / 100.0;
        };
        auto quantity = [&]() {
            return pick(3) == 0 ? 0.0 : std::uniform_int_distribution<int>(0, 99999)(rng) / 1e4;
        };
        auto item = [&]() -> std::optional<int> {
            return pick(15) == 0 ? std::nullopt : std::optional<int>(pick(3));
        };
        auto value = [](const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); };
        auto itemValue = [](const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); };
        DbConnection conn;
        EXPECT_TRUE(conn.Open(set_.Db()));
        DbTransaction tx(conn);
        EXPECT_TRUE(tx.IsActive());
        EXPECT_TRUE(conn.Exec(QStringLiteral("DELETE FROM pzGL")));
        EXPECT_TRUE(conn.Exec(QStringLiteral("DELETE FROM yeGL")));
        for (const char* code : kCodes) {
            for (int i = 0; i < 4; ++i) {
                if (pick(5) < 2) {
                    continue;
                }
                const Key key{QString::fromLatin1(code), i == 3 ? std::nullopt : std::optional(i)};
                Opening o;
                o.month = pick(2) == 0 ? 1 : 4;
                o.nc = cents(9000);
                o.ncSl = quantity();
                if (o.month != 1) {
                    o.jfLJ = cents(3000);
                    o.dfLJ = cents(3000);
                    o.jfSlLJ = quantity();
                    o.dfSlLJ = quantity();
                }
                const int sign = DebitSided(key.first) ? 1 : -1;
                const double je = o.nc + sign * (o.jfLJ - o.dfLJ);
                const double sl = o.ncSl + sign * (o.jfSlLJ - o.dfSlLJ);
                ledger.openings[key] = o;
                EXPECT_TRUE(conn.Exec(
                    QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, ncJE, "
                                   "jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) "
                                   "VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {kYear, o.month, key.first, itemValue(key.second), o.nc, o.jfLJ, o.dfLJ, je,
                     o.ncSl, o.jfSlLJ, o.dfSlLJ, sl}));
            }
        }
        const int lines = 80 + pick(160);
        for (int n = 0; n < lines; ++n) {
            const bool debit = pick(2) == 0;
            Line line;
            line.month = 1 + pick(12);
            const double amount = cents(5000);
            const double qty = quantity();
            // The side not used holds 0, or now and then nothing.
            const std::optional<double> none =
                pick(8) == 0 ? std::nullopt : std::optional<double>(0.0);
            line.jf = debit ? std::optional(amount) : none;
            line.df = debit ? none : std::optional(amount);
            line.jfSl = debit ? std::optional(qty) : none;
            line.dfSl = debit ? none : std::optional(qty);
            const Key key{QString::fromLatin1(kCodes[pick(7)]), item()};
            const int year = pick(12) == 0 ? kYear - 1 : kYear;
            if (year == kYear) {
                ledger.lines[key].push_back(line);
            }
            EXPECT_TRUE(conn.Exec(
                QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, "
                               "kjsx, fzdm1, jfSL, jfJE, dfSL, dfJE) "
                               "VALUES (?, ?, 1, ?, ?, '摘要', ?, 0, ?, ?, ?, ?, ?)"),
                {year, line.month, 1 + pick(9), 1 + pick(3), key.first, itemValue(key.second),
                 value(line.jfSl), value(line.jf), value(line.dfSl), value(line.df)}));
        }
        EXPECT_TRUE(tx.Commit());
        return ledger;
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(BalancePropertyTest, MonthEndBalancesAndNextYearOpeningsFollowTheRows) {
    int compared = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const Ledger ledger = MakeLedger(seed);
        std::set<Key> keys;
        for (const auto& [key, o] : ledger.openings) {
            keys.insert(key);
        }
        for (const auto& [key, l] : ledger.lines) {
            keys.insert(key);
        }
        for (int month = 1; month <= 12; ++month) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " month " + std::to_string(month));
            QStringList expected;
            QStringList expectedOne;  // of the one leaf 2001001
            for (const Key& key : keys) {
                if (const auto balance = Expected(ledger, key, month)) {
                    const QString row = KeyText(key) + u'|' +
                                        BookTest::CellText(RoundTo(balance->first, 2)) + u'|' +
                                        BookTest::CellText(RoundTo(balance->second, 4));
                    expected << row;
                    if (key.first == QLatin1String("2001001")) {
                        expectedOne << row;
                    }
                }
            }
            expected.sort();
            expectedOne.sort();
            // One account reads its own lines by code, the whole chart the year's lines in
            // stored order: the same balances.
            QStringList one = set_.Rows(QStringLiteral("select * from JDY_YM_Kmfz5"),
                                        {QStringLiteral("2001001"), QStringLiteral("2001001"),
                                         QString::number(kYear), QString::number(month)},
                                        {QStringLiteral("kjdm"), QStringLiteral("fzdm1"),
                                         QStringLiteral("jeYE"), QStringLiteral("slYE")});
            one.sort();
            ASSERT_EQ(one, expectedOne);
            QStringList rows = set_.Rows(QStringLiteral("select * from JDY_YM_Kmfz5"),
                                         {QStringLiteral("0"), QStringLiteral("z"),
                                          QString::number(kYear), QString::number(month)},
                                         {QStringLiteral("kjdm"), QStringLiteral("fzdm1"),
                                          QStringLiteral("jeYE"), QStringLiteral("slYE")});
            rows.sort();
            ASSERT_EQ(rows, expected);
            compared += static_cast<int>(rows.size());
            if (month == 12) {
                // The next year opens with the December balance, as balance and year opening.
                QStringList carried;
                for (const QString& row : set_.Rows(
                         QStringLiteral("select * from NC6"), {QString::number(kYear)},
                         {QStringLiteral("kjdm"), QStringLiteral("fzdm1"), QStringLiteral("JE"),
                          QStringLiteral("SL"), QStringLiteral("ncJE"), QStringLiteral("ncSL")})) {
                    const QStringList cells = row.split(u'|');
                    ASSERT_EQ(cells.at(2), cells.at(4));
                    ASSERT_EQ(cells.at(3), cells.at(5));
                    carried << QStringList{cells.at(0), cells.at(1),
                                           BookTest::CellText(RoundTo(cells.at(2).toDouble(), 2)),
                                           BookTest::CellText(RoundTo(cells.at(3).toDouble(), 4))}
                                   .join(u'|');
                }
                carried.sort();
                ASSERT_EQ(carried, expected);
            }
            // The one-pass movements give the chain's rows.
            const QVariantList chart{QStringLiteral("0"), QStringLiteral("z"),
                                     QString::number(kYear), QString::number(month)};
            ASSERT_EQ(
                set_.Rows(QStringLiteral("select * from JDY_YM_Kmfz3 order by kjdm, fzdm1"), chart),
                set_.Rows(QStringLiteral("select * from ref_JDY_YM_Kmfz3 order by kjdm, "
                                         "fzdm1"),
                          chart));
        }
    }
    EXPECT_GT(compared, 1000);  // the ledgers were not empty
}

}  // namespace
