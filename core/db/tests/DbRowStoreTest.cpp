// The rows a query holds: every kind of value reads back as it was read (from a statement too),
// texts met again are kept once, the sort order is the query's, and a ledger's rows take no more
// than twice the raw size of their values.

#include "core/db/DbRowStore.h"

#include <sqlite3.h>

#include <cstring>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

using DbDetail::RowStore;

// Each column holds different kinds in its two rows (column 3 a null, then a text; column 4 a
// blob, then a text), so the kind has to be kept per value, not per column.
TEST(DbRowStoreTest, ValuesReadBackAsTheyCame) {
    RowStore store;
    store.Reset(5);
    store.Append({QVariant(qlonglong(-7)), QVariant(1234.56), QVariant(QStringLiteral("上年结转")),
                  QVariant(), QVariant(QByteArray("\0\1", 2))});
    // 1 << 40 does not fit in 32 bits, and the repeated text sits in another column than in the
    // first row.
    store.Append({QVariant(qlonglong(1) << 40), QVariant(-0.01), QVariant(QString()),
                  QVariant(QStringLiteral("上年结转")), QVariant(QStringLiteral("abc"))});
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.Value(0, 0), QVariant(qlonglong(-7)));
    // QVariant compares numbers of different types by value, so -7 held as a double would pass the
    // line above; the type needs its own check.
    EXPECT_EQ(store.Value(0, 0).typeId(), QMetaType::LongLong);
    EXPECT_EQ(store.Value(0, 1), QVariant(1234.56));
    EXPECT_EQ(store.Value(0, 2), QVariant(QStringLiteral("上年结转")));
    EXPECT_FALSE(store.Value(0, 3).isValid());
    EXPECT_EQ(store.Value(0, 4), QVariant(QByteArray("\0\1", 2)));
    EXPECT_EQ(store.Value(1, 0), QVariant(qlonglong(1) << 40));
    EXPECT_EQ(store.Value(1, 2).typeId(), QMetaType::QString);  // the empty text is no null
    EXPECT_TRUE(store.Value(1, 2).toString().isEmpty());
    EXPECT_EQ(store.Value(1, 3), QVariant(QStringLiteral("上年结转")));
    EXPECT_FALSE(store.Value(2, 0).isValid());  // no such row
    EXPECT_FALSE(store.Value(0, 5).isValid());  // no such column

    // Three values go into a five-column row: the two columns not given read back as null, so the
    // blob that was in column 4 is gone.
    store.Replace(0, {QVariant(QStringLiteral("x")), QVariant(), QVariant(qlonglong(3))});
    EXPECT_EQ(store.Row(0),
              (std::vector<QVariant>{QVariant(QStringLiteral("x")), QVariant(),
                                     QVariant(qlonglong(3)), QVariant(), QVariant()}));
    // Erasing moves the later rows down by one. The old row 1 answers as row 0, and its "abc" in
    // column 4 tells it from the replaced row, which had a null there.
    store.Erase(0);
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Value(0, 4), QVariant(QStringLiteral("abc")));
}

TEST(DbRowStoreTest, RowsReachingOverManyBlocksStayInPlace) {
    RowStore store;
    store.Reset(3);
    for (int r = 0; r < 50000; ++r) {
        store.Append(
            {QVariant(qlonglong(r)), QVariant(r / 100.0), QVariant(QString::number(r % 7))});
    }
    // Rows before the erased one keep their index and those after it move down one, so index 10
    // now holds r = 11. The last index, 49998, holds r = 49999: 49999 / 100.0 = 499.99 and 49999 %
    // 7 = 5.
    store.Erase(10);
    ASSERT_EQ(store.Count(), 49999);
    EXPECT_EQ(store.Value(9, 0), QVariant(qlonglong(9)));
    EXPECT_EQ(store.Value(10, 0), QVariant(qlonglong(11)));
    EXPECT_EQ(store.Value(49998, 1), QVariant(499.99));
    EXPECT_EQ(store.Value(49998, 2), QVariant(QStringLiteral("5")));
}

TEST(DbRowStoreTest, CompareOrdersNullsNumbersThenTextsInGbkOrder) {
    RowStore store;
    store.Reset(1);
    // Strictly ascending, with no two entries equal, as the loops below take the index for the
    // rank. Whole numbers and reals alternate, so they must compare by value: cutting 2.25 to 2
    // would make it equal to its neighbour. The empty text ranks above the numbers, apart from
    // null, and "a" comes before "B", which plain byte order would turn round.
    const std::vector<QVariant> ascending{QVariant(),
                                          QVariant(qlonglong(-3)),
                                          QVariant(-2.5),
                                          QVariant(qlonglong(2)),
                                          QVariant(2.25),
                                          QVariant(QStringLiteral("")),
                                          QVariant(QStringLiteral("a")),
                                          QVariant(QStringLiteral("B")),
                                          QVariant(QStringLiteral("办公用品")),
                                          QVariant(QStringLiteral("差旅费"))};
    for (const QVariant& v : ascending) {
        store.Append({v});
    }
    // Pairs are compared both ways round and each row with itself, so a result that is right for
    // (a, b) but not for (b, a) fails too. Just the sign of the result counts.
    for (int a = 0; a < store.Count(); ++a) {
        for (int b = 0; b < store.Count(); ++b) {
            SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
            const int c = store.Compare(a, b, 0);
            EXPECT_EQ(c < 0, a < b);
            EXPECT_EQ(c == 0, a == b);
        }
    }
}

TEST(DbRowStoreTest, ALedgersRowsTakeAtMostTwiceTheirRawSize) {
    // Ledger rows as a statement gives them: a code, numbers, a summary from a few dozen texts.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // Gives 100000 rows of ten numbers and two texts. The codes repeat after 280 rows (i % 40 with
    // i % 7) and the summaries after 30, so keeping a repeated text once is what saves room.
    ASSERT_EQ(sqlite3_prepare_v2(
                  db,
                  "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
                  "SELECT printf('1122%03d%03d', i % 40, i % 7), 3, i % 2, 2024, 1 + i % 12, "
                  "1 + i % 28, i / 10, 1, '摘要' || (i % 30), i * 0.01, 0.0, i * 1.5 FROM n",
                  -1, &stmt, nullptr),
              SQLITE_OK);
    RowStore store;
    store.Reset(sqlite3_column_count(stmt));
    // The raw size counts 8 bytes a number and the UTF-8 bytes of a text. A row comes to 80 + 10
    // for the code + 7 or 8 for the summary, 97 or 98 bytes, which leaves the store about 195
    // bytes a row.
    size_t raw = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < store.Columns(); ++c) {
            raw += sqlite3_column_type(stmt, c) == SQLITE_TEXT
                       ? static_cast<size_t>(sqlite3_column_bytes(stmt, c))
                       : sizeof(double);
        }
        store.AppendFromStatement(stmt);
    }
    // The statement must be finalized first, as sqlite3_close refuses while one is open. The
    // values are read after both calls, so the store must own its copies and not point into
    // SQLite's memory.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    ASSERT_EQ(store.Count(), 100000);
    EXPECT_LE(store.HeldBytes(), 2 * raw) << store.HeldBytes() << " held for " << raw << " raw";
    // The last row has i = 99999: i % 30 = 9 gives the summary, i % 40 = 39 and i % 7 = 4 give the
    // code.
    EXPECT_EQ(store.Value(99999, 8), QVariant(QStringLiteral("摘要9")));
    EXPECT_EQ(store.Value(99999, 0), QVariant(QStringLiteral("1122039004")));
}

TEST(DbRowStoreTest, AStatementsRowIsKeptValueForValue) {
    // Every kind of value a statement gives, as the row store keeps it from the statement.
    struct Case {
        const char* label;
        const char* expression;
        QVariant expected;
    };
    // 70000 characters are more than a 16-bit length can count, and in UTF-8 this text takes three
    // bytes a character, 210000 in all.
    const QString longText(70000, QChar(u'账'));
    // -9007199254740993 is -(2^53 + 1), which a double cannot hold, so a whole number passed
    // through one would come back changed. The blob starts with a zero byte, so its length cannot
    // be found by looking for a terminator. For an empty blob SQLite hands out a null pointer, so
    // the column's type has to tell it from NULL.
    const Case cases[] = {
        {"null", "NULL", QVariant()},
        {"whole number", "-9007199254740993", QVariant(qlonglong(-9007199254740993LL))},
        {"largest whole number", "9223372036854775807", QVariant(qlonglong(9223372036854775807LL))},
        {"real to the last bit", "0.1 + 0.2", QVariant(0.1 + 0.2)},
        {"negative zero", "-0.0", QVariant(-0.0)},
        {"text", "'上年结转'", QVariant(QStringLiteral("上年结转"))},
        {"the same text again", "'上年结转'", QVariant(QStringLiteral("上年结转"))},
        {"empty text", "''", QVariant(QString(""))},
        {"long text", "printf('%.*c', 70000, 'x')", QVariant(QString(70000, QChar(u'x')))},
        {"long Chinese text", "replace(printf('%.*c', 70000, 'x'), 'x', '账')", QVariant(longText)},
        {"blob", "x'00ff10'", QVariant(QByteArray("\0\xff\x10", 3))},
        {"empty blob", "x''", QVariant(QByteArray())},
        {"number read as text", "CAST(12.5 AS TEXT)", QVariant(QStringLiteral("12.5"))},
    };
    // The expressions become the columns of a single SELECT in the order of the cases, so column c
    // of a stored row belongs to cases[c] in the checks below.
    QStringList columns;
    for (const Case& c : cases) {
        columns << QString::fromUtf8(c.expression);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = ("SELECT " + columns.join(QStringLiteral(", "))).toUtf8();
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    RowStore store;
    store.Reset(sqlite3_column_count(stmt));
    // The reset runs the one-row SELECT again, so the second row brings values the store has
    // already met, the long texts among them, and must read back the same as the first.
    for (int row = 0; row < 2; ++row) {
        sqlite3_reset(stmt);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        store.AppendFromStatement(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    ASSERT_EQ(store.Count(), 2);
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < static_cast<int>(std::size(cases)); ++c) {
            const Case& expected = cases[c];
            SCOPED_TRACE(expected.label);
            const QVariant got = store.Value(row, c);
            EXPECT_EQ(got.isValid(), expected.expected.isValid());
            EXPECT_EQ(got.typeId(), expected.expected.typeId());
            EXPECT_EQ(got, expected.expected);
            // Equality takes -0.0 and 0.0 for the same number, so a lost sign would pass the
            // checks above.
            if (got.typeId() == QMetaType::Double) {
                const double a = got.toDouble();
                const double b = expected.expected.toDouble();
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);  // the same bits, -0 kept
            }
        }
    }
}

}  // namespace
