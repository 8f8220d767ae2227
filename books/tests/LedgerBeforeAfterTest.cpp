// The ledger queries give the same rows in the same order on the account set as shipped and on
// the same set as it was before the ledgers were made fast: the index on (year, kjdm) alone with
// its statistics, and the detail, general and item ledgers as the plain union of their chains
// (ZbmxA7 and ZbmxA12, Zbzz7 and Zbzz12, Zbmf7 and Zbmf12).  The books are the skewed books of the
// benchmarks (bench/SkewedBooks.h), small: most lines on a few accounts, leaves of both sides under
// one first-level account, items, quantities, lines of the year before.
//
// Likewise the balances, totals and next-year openings, which read the month sums of the lines
// (pzYjGL), give the same rows and figures as the views that added up the lines themselves
// (BalanceViewsOverLines.h), on the skewed books and on the shared test set with lines of odd
// shape added (Null amounts, items, months and codes, a code spelt in two letter cases).
//
// And the month-end balances whose last steps are computed in one pass (slYE and jeYE of
// JDY_YM_Kmfz5, the first-level rows of JDY_YM_Kmzz1) give the rows of those steps in SQL
// (BalanceViewsInSteps.h) value for value: the same types and the same bits of every real.

#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "bench/SkewedBooks.h"
#include "books/ledgers/LedgerRows.h"
#include "books/tests/BalanceViewsInSteps.h"
#include "books/tests/BalanceViewsOverLines.h"
#include "books/tests/BalanceWays.h"
#include "books/tests/BookQueryTestHelpers.h"
#include "core/db/DbConnection.h"

namespace {

using BookTest::Chart;
using BookTest::One;
using BookTest::Under;

// The set as it was: what the shipped set changed, undone.
const char kBefore[] = R"SQL(
DROP INDEX pzGL_year_kjdm;
CREATE INDEX pzGL_year_kjdm ON pzGL (year, kjdm);
DELETE FROM sqlite_stat1 WHERE idx = 'pzGL_year_kjdm';
INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('pzGL', 'pzGL_year_kjdm', '100000 20000 50');
)SQL";

QStringList RowsOf(const QString& db, const QString& sql, const QVariantList& params) {
    std::unique_ptr<DbQuery> q;
    QStringList rows;
    const bool opened = OpenQuery(q, db, sql, params);
    EXPECT_TRUE(opened) << sql.toStdString() << "\n" << q->ErrorText().toStdString();
    if (!opened) {
        return rows;
    }
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList cells;
        for (int c = 0; c < q->FieldCount(); ++c) {
            cells << BookTest::CellText(q->Value(q->FieldName(c)));
        }
        rows << cells.join(u'|');
    }
    return rows;
}

class LedgerBeforeAfterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_.Ok());
        set_.Exec(QStringLiteral("DELETE FROM pzGL"));
        set_.Exec(QStringLiteral("DELETE FROM yeGL"));
        set_.Exec(QStringLiteral("DELETE FROM kjkmGL"));
        set_.Exec(QStringLiteral("DELETE FROM fzkmGL"));
        DbDetail::DropIdle();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(set_.Db()).constData(), &db,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        SkewedBooks::Options options;
        options.lines = 6000;
        options.year = 2024;
        std::string error;
        const bool filled = SkewedBooks::Fill(db, options, &books_, &error);
        sqlite3_close(db);
        ASSERT_TRUE(filled) << error;

        before_ = SysDataDir + QStringLiteral("before.mdb");
        ASSERT_TRUE(QFile::copy(set_.Db(), before_));
        DbConnection conn;
        ASSERT_TRUE(conn.Open(before_));
        QString why;
        ASSERT_TRUE(conn.ExecScript(
            QString::fromUtf8(kBefore) + QString::fromUtf8(BookTest::kLedgerChainViews), &why))
            << why.toStdString();
        conn.Close();
        DbDetail::DropIdle();
    }

    BookTest::AccountSetFolder set_;
    SkewedBooks::Summary books_;
    QString before_;
};

TEST_F(LedgerBeforeAfterTest, EveryLedgerGivesTheSameRowsInTheSameOrder) {
    const QString first = QString::fromStdString(books_.busiestFirst);
    const QString leaf = QString::fromStdString(books_.leafNear2000);
    const QString itemLeaf = QString::fromStdString(books_.itemLeaf);
    const QVariantList ranges[] = {
        Chart(2024),
        Under(first, 2024),
        One(leaf, 2024),
        One(itemLeaf, 2024),
        Under(QStringLiteral("2221"), 2024),
        Under(QStringLiteral("1122"), 2024),
        Chart(2023),
        One(QStringLiteral("1002001001"), 2024),
        Under(QStringLiteral("1405"), 2024),
    };
    const char* const queries[] = {"ZbmxA13",  "Zbzz13",  "Zbmf14", "Zbmf15",
                                   "gdzc_mx1", "ZbmxA16", "Zbzz16", "Zbmf16"};
    qsizetype compared = 0;
    for (const QVariantList& range : ranges) {
        for (const char* name : queries) {
            const QString query = QString::fromLatin1(name);
            SCOPED_TRACE(std::string(name) + " " + range.at(0).toString().toStdString() + " " +
                         range.at(1).toString().toStdString() + " " +
                         range.at(2).toString().toStdString());
            // As a window reads them (a month range in ledger order), and as the query gives them.
            for (const auto& [month1, month2] : {std::pair{1, 12}, std::pair{3, 5}}) {
                QVariantList values = range;
                values << month1 << month2;
                const QString sql = LedgerRows::LedgerMonthRangeSql(query);
                const QStringList after = RowsOf(set_.Db(), sql, values);
                ASSERT_EQ(after, RowsOf(before_, sql, values));
                compared += after.size();
            }
            const QString all = QStringLiteral("select * from ") + query;
            ASSERT_EQ(RowsOf(set_.Db(), all, range), RowsOf(before_, all, range));
        }
    }
    EXPECT_GT(compared, 20000);  // the books were not empty
}

// The saved queries of balances, totals and next-year openings as the windows open them, each
// with its values: the rows on `after` and on `before` must be the same (with `foldCodes`, a code
// compared letter case aside: which spelling of a code a row shows is any of its lines').  The
// number of rows compared.
qsizetype CompareBalanceQueries(const QString& after, const QString& before,
                                const std::vector<QVariantList>& ranges,
                                const std::vector<std::pair<QString, int>>& itemAccounts,
                                bool foldCodes) {
    auto rows = [&](const QString& db, const QString& sql, const QVariantList& values) {
        QStringList r = RowsOf(db, sql, values);
        if (foldCodes) {
            for (QString& row : r) {
                row = row.toLower();
            }
        }
        return r;
    };
    qsizetype compared = 0;
    auto same = [&](const QString& sql, const QVariantList& values) {
        SCOPED_TRACE(sql.toStdString());
        const QStringList a = rows(after, sql, values);
        EXPECT_EQ(a, rows(before, sql, values));
        compared += a.size();
    };
    const char* const atMonth[] = {"select * from JDY_YM_Kmfz1",
                                   "select * from JDY_YM_Kmfz2",
                                   "select * from JDY_YM_Kmfz3 order by kjdm, fzdm1",
                                   "select * from JDY_YM_Kmfz4 order by kjdm, fzdm1",
                                   "select * from JDY_YM_Kmfz5",
                                   "select * from JDY_YM_Kmfz6",
                                   "select * from JDY_YM_Kmfz7",
                                   "select * from JDY_YM_Kmmx1",
                                   "select * from JDY_YM_Kmmx2",
                                   "select * from JDY_YM_Kmzz1",
                                   "select * from JDY_YM_Kmzz2",
                                   "select * from wb_ye",
                                   "select * from wb_ye_mc"};
    const char* const ofYear[] = {"JD_YM",       "JD_YM_Not",    "JD_YM_Pzh",   "JD_YM_Kmzz",
                                  "JD_YM_Kmmx0", "JD_YM_Kmmx1",  "JD_YM_Kmfz0", "JD_YM_Kmfz1_1",
                                  "JD_YM_Kmfz1", "JD_Y_Kmzz",    "JD_Y_Kmmx0",  "JD_Y_Kmmx1",
                                  "JD_Y_Kmfz0",  "JD_Y_Kmfz1_1", "JD_Y_Kmfz1"};
    for (const QVariantList& range : ranges) {
        SCOPED_TRACE(
            QStringList({range.at(0).toString(), range.at(1).toString(), range.at(2).toString()})
                .join(u' ')
                .toStdString());
        for (const int month : {1, 4, 12}) {
            QVariantList values = range;
            values << QString::number(month);
            for (const char* sql : atMonth) {
                same(QString::fromLatin1(sql), values);
            }
        }
        for (const char* name : ofYear) {
            const QString query = QString::fromLatin1(name);
            same(QStringLiteral("select * from ") + query, range);
            // The account summary and the voucher statistics read a range of months.
            const QString months = LedgerRows::LedgerMonthRangeSql(query);
            if (!months.isEmpty()) {
                same(months, range + QVariantList{3, 7});
            }
        }
    }
    // The balance pop-up of voucher entry: one account, one item (or all of its items).
    for (const auto& [code, item] : itemAccounts) {
        for (const int month : {2, 12}) {
            const QVariantList values{code, code, QStringLiteral("2024"), QString::number(month)};
            same(QStringLiteral("select * from JDY_YM_kmfz5 "), values);
            same(QStringLiteral("select * from JDY_YM_kmfz5 where (fzdm1 = %1)").arg(item), values);
            same(QStringLiteral("select * from JDY_YM_Kmfz5 where (fzdm1 = ?)"),
                 values + QVariantList{item});
        }
    }
    // The next year's openings (unrounded: the row texts show 4 decimals).
    for (const int year : {2023, 2024}) {
        for (const char* sql :
             {"select * from NC1", "select * from NC2 order by kjdm, fzdm1",
              "select * from NC3 order by kjdm, fzdm1", "select * from NC4 order by kjdm, fzdm1",
              "select * from NC5 order by kjdm, fzdm1", "select * from NC6"}) {
            same(QString::fromLatin1(sql), {QString::number(year)});
        }
    }
    return compared;
}

// A copy of `db` whose balance, total and next-year views add up the lines themselves.
QString OverLinesCopy(const QString& db, const QString& name) {
    const QString copy = SysDataDir + name;
    EXPECT_TRUE(QFile::copy(db, copy));
    DbConnection conn;
    EXPECT_TRUE(conn.Open(copy));
    QString why;
    EXPECT_TRUE(conn.ExecScript(QString::fromUtf8(BookTest::kBalanceViewsOverLines), &why))
        << why.toStdString();
    conn.Close();
    DbDetail::DropIdle();
    return copy;
}

TEST_F(LedgerBeforeAfterTest, BalancesAndTotalsGiveTheRowsOfTheLinesAddedUp) {
    DbDetail::DropIdle();
    const QString overLines = OverLinesCopy(set_.Db(), QStringLiteral("overlines.mdb"));
    const QString first = QString::fromStdString(books_.busiestFirst);
    const QString itemLeaf = QString::fromStdString(books_.itemLeaf);
    std::vector<std::pair<QString, int>> items;
    for (const int item : {books_.itemLeafItem, 0, 2, 7}) {
        items.emplace_back(itemLeaf, item);
    }
    items.emplace_back(QStringLiteral("1001"), 0);
    for (const BookTest::BalanceWay& way : BookTest::BalanceWays(40)) {
        SCOPED_TRACE(way.label);
        BookTest::BalanceWayGuard guard(way);
        const qsizetype compared = CompareBalanceQueries(
            set_.Db(), overLines,
            {Chart(2024), Chart(2023), Under(first, 2024),
             One(QString::fromStdString(books_.leafNear2000), 2024), One(itemLeaf, 2024),
             Under(QStringLiteral("2221"), 2024), Under(QStringLiteral("1405"), 2024),
             One(QStringLiteral("9999"), 2024)},
            items, false);
        EXPECT_GT(compared, 50000);  // the books were not empty
    }
}

// Adds to the shared set with its balances lines as imports and old data may hold them.
void AddLinesOfOddShape(BookTest::AccountSetFolder& set) {
    set.Exec(QStringLiteral(
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, fzdm1, jfSL, jfJE, dfSL, "
        "dfJE) VALUES "
        "(2024, 2, 1, 90, 1, '空额', '1122', 3, NULL, NULL, NULL, 15.5), "
        "(2024, 2, 1, 90, 2, '空项', '1122', NULL, 0, 12.25, 0, 0), "
        "(2024, 2, 1, 90, 3, '空项', '1122', NULL, 1.5, NULL, 0, NULL), "
        "(2024, NULL, 1, 91, 1, '空月', '1001', 0, 0, 7, 0, 0), "
        "(2024, 3, 1, 92, 1, '空码', NULL, 0, 0, 9, 0, 0), "
        "(2024, 3, 1, 93, 1, '大小写', '1122x', 0, 0.3333, 1.01, 0, 0), "
        "(2024, 3, 1, 93, 2, '大小写', '1122X', 0, 0.6667, 2.02, 0, 0), "
        "(2024, 4, 1, 93, 3, '大小写', '1122X', 0, 0, 0, 0.5, 3.03), "
        "(2023, 12, 1, 94, 1, '大小写', '1122x', 0, 0, 4.04, 0, 0), "
        "(2024, 5, 1, 95, 1, '无科目', '88a1', 0, 0, 6.06, 0, 0), "
        "(2024, 5, 1, 95, 2, '无科目', '88A1', 2, 0, 0, 0, 7.07), "
        "(2024, 5, 1, 95, 3, '两行一级', '66021', 0, 0, 8.08, 0, 0), "
        "(2024, 5, 1, 95, 4, '两行一级', '66022', 0, 0, 0, 0, 8.08)"));
    // A first-level code the chart holds twice (its totals counted under each row), once under
    // another name, once under the same name in other letter case.
    set.Exec(
        QStringLiteral("INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx) VALUES "
                       "('6602', '管理费用二', 1, 0, 5, 0, 0), ('6602', 'X费用', 1, 0, 5, 0, 0), "
                       "('6602', 'x费用', 1, 0, 5, 0, 0)"));
}

TEST(BalanceBeforeAfterTest, LinesOfOddShapeGiveTheSameBalancesAndTotals) {
    BookTest::AccountSetFolder set({TestSupport::BalancesFixtureScript()});
    ASSERT_TRUE(set.Ok());
    AddLinesOfOddShape(set);
    DbDetail::DropIdle();
    const QString overLines = OverLinesCopy(set.Db(), QStringLiteral("overlines.mdb"));
    for (const BookTest::BalanceWay& way : BookTest::BalanceWays(1)) {
        SCOPED_TRACE(way.label);
        BookTest::BalanceWayGuard guard(way);
        const qsizetype compared = CompareBalanceQueries(
            set.Db(), overLines,
            {Chart(2024), Chart(2023), Under(QStringLiteral("1122"), 2024),
             One(QStringLiteral("1122X"), 2024), One(QStringLiteral("1122x"), 2023)},
            {{QStringLiteral("1122"), 3},
             {QStringLiteral("1122"), 0},
             {QStringLiteral("1122X"), 0}},
            true);
        EXPECT_GT(compared, 500);
    }
}

// A value as its type and bits show it: Null, a whole number ("i"), a real to 17 digits ("r"),
// a text as it is spelt.
QString ExactText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        return QStringLiteral("NULL");
    }
    switch (v.typeId()) {
        case QMetaType::Double:
            return QString::number(v.toDouble(), 'g', 17) + u'r';
        case QMetaType::LongLong:
        case QMetaType::Int:
            return QString::number(v.toLongLong()) + u'i';
        default:
            return v.toString();
    }
}

// The column names, then the rows, each value as ExactText shows it.
QStringList ExactRowsOf(const QString& db, const QString& sql, const QVariantList& params) {
    std::unique_ptr<DbQuery> q;
    const bool opened = OpenQuery(q, db, sql, params);
    EXPECT_TRUE(opened) << sql.toStdString() << "\n" << q->ErrorText().toStdString();
    if (!opened) {
        return {};
    }
    QStringList rows{q->FieldNames().join(u'|')};
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList cells;
        for (int c = 0; c < q->FieldCount(); ++c) {
            cells << ExactText(q->Value(q->FieldName(c)));
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// The month-end balance views the windows read, at several months of each range, and the
// balance pop-up of each item account: the rows on `after` and on `inSteps` must be the same
// value for value.  The number of rows compared.
qsizetype CompareWithTheSteps(const QString& after, const QString& inSteps,
                              const std::vector<QVariantList>& ranges,
                              const std::vector<std::pair<QString, int>>& itemAccounts) {
    qsizetype compared = 0;
    auto same = [&](const QString& sql, const QVariantList& values) {
        SCOPED_TRACE(sql.toStdString() + " " + values.at(0).toString().toStdString() + " " +
                     values.at(1).toString().toStdString() + " " +
                     values.at(values.size() - 1).toString().toStdString());
        const QStringList a = ExactRowsOf(after, sql, values);
        EXPECT_EQ(a, ExactRowsOf(inSteps, sql, values));
        compared += a.size() - 1;
    };
    const char* const atMonth[] = {
        "select * from JDY_YM_Kmfz5", "select * from JDY_YM_Kmfz6 order by fzkmmc, kjdm",
        "select * from JDY_YM_Kmfz7", "select * from JDY_YM_Kmmx2",
        "select * from JDY_YM_Kmzz1", "select * from JDY_YM_Kmzz2",
        "select * from wb_ye_mc"};
    for (const QVariantList& range : ranges) {
        for (const int month : {1, 3, 4, 5, 12}) {
            for (const char* sql : atMonth) {
                same(QString::fromLatin1(sql), range + QVariantList{QString::number(month)});
            }
        }
    }
    for (const auto& [code, item] : itemAccounts) {
        for (const int month : {4, 12}) {
            same(QStringLiteral("select * from JDY_YM_kmfz5 where (fzdm1 = %1)").arg(item),
                 {code, code, QStringLiteral("2024"), QString::number(month)});
        }
    }
    return compared;
}

// A copy of `db` whose month-end balance views take their last steps in SQL.
QString InStepsCopy(const QString& db) {
    const QString copy = SysDataDir + QStringLiteral("insteps.mdb");
    EXPECT_TRUE(QFile::copy(db, copy));
    DbConnection conn;
    EXPECT_TRUE(conn.Open(copy));
    QString why;
    EXPECT_TRUE(conn.ExecScript(QString::fromUtf8(BookTest::kBalanceViewsInSteps), &why))
        << why.toStdString();
    conn.Close();
    DbDetail::DropIdle();
    return copy;
}

TEST_F(LedgerBeforeAfterTest, BalancesInOnePassGiveTheRowsOfTheirSteps) {
    DbDetail::DropIdle();
    const QString inSteps = InStepsCopy(set_.Db());
    const QString itemLeaf = QString::fromStdString(books_.itemLeaf);
    for (const BookTest::BalanceWay& way : BookTest::BalanceWays(40)) {
        SCOPED_TRACE(way.label);
        BookTest::BalanceWayGuard guard(way);
        const qsizetype compared = CompareWithTheSteps(
            set_.Db(), inSteps,
            {Chart(2024), Chart(2023), Under(QString::fromStdString(books_.busiestFirst), 2024),
             One(itemLeaf, 2024), Under(QStringLiteral("2221"), 2024)},
            {{itemLeaf, books_.itemLeafItem}, {itemLeaf, 0}});
        EXPECT_GT(compared, 10000);  // the books were not empty
    }
}

TEST(BalanceBeforeAfterTest, FirstLevelBalancesOfOddShapeGiveTheRowsOfTheirSteps) {
    BookTest::AccountSetFolder set({TestSupport::BalancesFixtureScript()});
    ASSERT_TRUE(set.Ok());
    AddLinesOfOddShape(set);
    // A first-level code that begins other first-level codes, without a name; a first-level
    // code the chart spells in capitals, with codes under it in other spellings (one of them in
    // the chart); a leaf the chart holds twice with both balance sides (in two spellings); a
    // code the chart lacks under a first-level account (a Null side).
    set.Exec(
        QStringLiteral("INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx) VALUES "
                       "('11', NULL, 1, 0, 0, 0, 0), ('AB', '字母科目', 1, 0, 1, 1, 0), "
                       "('ab03', '字母明细', 2, 1, 1, 0, 0), ('1122x', '大小写贷', 2, 1, 0, 1, 0), "
                       "('1122X', '大小写借', 2, 1, 0, 0, 3)"));
    set.Exec(QStringLiteral(
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, fzdm1, jfSL, jfJE, dfSL, "
        "dfJE) VALUES "
        "(2024, 1, 2, 96, 1, '字母', 'ab01', 0, 0, 10.1, 0, 0), "
        "(2024, 4, 2, 96, 2, '字母', 'Ab01', 4, 0, 0, 0, 3.3), "
        "(2024, 4, 2, 96, 3, '字母', 'ab03', 0, 1, 0.1, 0, 0.2), "
        "(2024, 3, 2, 96, 4, '缺科目', '1122zz', 0, 0, 0.7, 0, 0), "
        "(2024, 12, 2, 96, 5, '缺科目', '1122zz', 1, 0, NULL, 0, 0.35)"));
    // Opening rows: one whose month comes after January (its earlier movements count from its
    // month on), one without amounts, whole numbers and reals.
    set.Exec(QStringLiteral(
        "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, dfjeLJ, JE, "
        "ncSL, jfslLJ, dfslLJ, SL) VALUES "
        "(2024, 4, '1122x', 3, 0, 0, 100.5, 20.25, 5.125, 115.625, 2, 1, 0.5, 2.5), "
        "(2024, 1, 'AB02', 0, 0, 0, 40, NULL, NULL, 40, NULL, NULL, NULL, NULL), "
        "(2024, 1, '88A1', 6, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(2024, 5, '66021', 0, 0, 0, 12, 3, 1, 14, 0, 0, 0, 0)"));
    DbDetail::DropIdle();
    const QString inSteps = InStepsCopy(set.Db());
    for (const BookTest::BalanceWay& way : BookTest::BalanceWays(1)) {
        SCOPED_TRACE(way.label);
        BookTest::BalanceWayGuard guard(way);
        const qsizetype compared = CompareWithTheSteps(
            set.Db(), inSteps,
            {Chart(2024), Chart(2023), Under(QStringLiteral("1122"), 2024),
             Under(QStringLiteral("ab"), 2024), One(QStringLiteral("1122X"), 2024)},
            {{QStringLiteral("1122"), 3}, {QStringLiteral("1122x"), 3}});
        EXPECT_GT(compared, 500);
    }
    // The shapes are there: the nested first-level code without a name, both sides of one leaf
    // and a Null side, the first-level code the chart spells otherwise, a code the chart lacks,
    // the name of the first of two chart rows alike but for letter case.
    const QStringList first = ExactRowsOf(set.Db(), QStringLiteral("select * from JDY_YM_Kmzz1"),
                                          Chart(2024) + QVariantList{QStringLiteral("12")});
    for (const char* key :
         {"2024i|11|NULL|0i|", "2024i|1122|应收账款|NULL|", "2024i|1122|应收账款|1i|",
          "2024i|AB|字母科目|NULL|", "2024i|88a1|NULL|NULL|", "2024i|6602|X费用|0i|"}) {
        EXPECT_EQ(first
                      .filter(QRegularExpression(
                          u'^' + QRegularExpression::escape(QString::fromUtf8(key))))
                      .size(),
                  1)
            << key;
    }
}

}  // namespace
