// The ledger queries give the same rows in the same order on the account set as shipped and on
// the same set as it was before the ledgers were made fast: the index on (year, kjdm) alone with
// its statistics, and the detail, general and item ledgers as the plain union of their chains
// (ZbmxA7 and ZbmxA12, Zbzz7 and Zbzz12, Zbmf7 and Zbmf12).  The books are the skewed books of the
// benchmarks (bench/SkewedBooks.h), small: most lines on a few accounts, leaves of both sides under
// one first-level account, items, quantities, lines of the year before.

#include <sqlite3.h>

#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "bench/SkewedBooks.h"
#include "books/ledgers/LedgerRows.h"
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

}  // namespace
