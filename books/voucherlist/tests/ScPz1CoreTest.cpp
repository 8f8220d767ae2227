// The voucher list's conditions, order, totals, colours, journal details and hand-overs on the
// shared test account set.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "bench/SkewedBooks.h"
#include "books/ledgers/BookSet.h"
#include "books/tests/BookQueryTestHelpers.h"
#include "books/voucherlist/ScPz1Core.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Waits.h"

namespace {

// Vouchers 9 and 10 of July 2023 (a number of two digits after one of one), and a summary with
// quotes in December.
constexpr char kMoreVouchers[] = R"SQL(
INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx,
                  jfJE, dfJE, IsAuto, zdRen) VALUES
  (2023, 7, 20, 9,  1, 0, '九号', '1001', 0, 0, 0, 0, 90, 0, 0, '张三'),
  (2023, 7, 20, 9,  2, 0, '九号', '4001', 0, 0, 0, 0, 0, 90, 0, '张三'),
  (2023, 7, 21, 10, 1, 0, '十号', '1001', 0, 0, 0, 0, 100, 0, 0, '张三'),
  (2023, 7, 21, 10, 2, 0, '十号', '4001', 0, 0, 0, 0, 0, 100, 0, '张三'),
  (2023, 12, 31, 4, 1, 0, 'O''Neil''s "货款"', '1001', 0, 0, 0, 0, 3, 0, 0, '张三'),
  (2023, 12, 31, 4, 2, 0, 'O''Neil''s "货款"', '4001', 0, 0, 0, 0, 0, 3, 0, '张三');
)SQL";

class ScPz1CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_.Ok());
        set_.Exec(QString::fromUtf8(kMoreVouchers));
    }

    // The whole year 2023 unless the case says otherwise.
    static ScPz1::Conditions Year2023() {
        ScPz1::Conditions c;
        c.year = QStringLiteral("2023");
        c.month1 = QStringLiteral("0");
        c.month2 = QStringLiteral("12");
        return c;
    }

    std::unique_ptr<DbQuery> Open(const ScPz1::Conditions& c, const QString& pzOrder = "0") {
        const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(c, pzOrder);
        EXPECT_TRUE(q.has_value());
        std::unique_ptr<DbQuery> list;
        if (q) {
            EXPECT_TRUE(OpenQuery(list, set_.Db(), q->sql, q->params))
                << list->ErrorText().toStdString();
        }
        return list;
    }

    // The list of line numbers read a block at a time gives what the query of A4 gives: the same
    // lines in the same order (sorted by `sortField` when given), every field of every line
    // alike, the same totals and grid cells.
    void ExpectLineListAsA4(const ScPz1::Conditions& c, const QString& pzOrder,
                            const QString& sortField = QString(), bool descending = false) {
        SCOPED_TRACE(
            QString(QStringLiteral("order ") + pzOrder + QStringLiteral(" sort ") + sortField)
                .toStdString());
        const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(c, pzOrder);
        ASSERT_TRUE(q.has_value());
        ScPz1::LineList list;
        QString error;
        ASSERT_TRUE(list.Open(set_.Db(), *q, &error)) << error.toStdString();
        if (!sortField.isEmpty()) {
            ASSERT_TRUE(list.SortBy(sortField, descending, &error)) << error.toStdString();
        }
        ExpectListAsA4(list, c, pzOrder, sortField, descending);
    }

    // `list` holds what the query of A4 gives now (sorted by `sortField` when given): the same
    // lines in the same order, every field of every line alike, the same totals and grid cells.
    void ExpectListAsA4(ScPz1::LineList& list, const ScPz1::Conditions& c, const QString& pzOrder,
                        const QString& sortField = QString(), bool descending = false) {
        std::unique_ptr<DbQuery> a4 = Open(c, pzOrder);
        ASSERT_TRUE(a4);
        if (!sortField.isEmpty()) {
            a4->SortBy(sortField, descending);
        }
        ASSERT_EQ(list.RecordCount(), a4->RecordCount());
        const ScPz1::Totals ours = ScPz1::Sum(list), theirs = ScPz1::Sum(*a4);
        EXPECT_EQ(ours.count, theirs.count);
        EXPECT_EQ(ours.debitCents, theirs.debitCents);
        EXPECT_EQ(ours.creditCents, theirs.creditCents);
        const QStringList names = a4->FieldNames();
        ASSERT_EQ(names.size(), ScPz1::LineList::FieldNames().size());
        for (int r = 1; r <= a4->RecordCount(); ++r) {
            QString error;
            ASSERT_TRUE(list.ReadBlock(r, &error)) << r << " " << error.toStdString();
            for (int f = 0; f < names.size(); ++f) {
                ASSERT_EQ(list.FieldIndex(names[f]), f) << names[f].toStdString();
                const QVariant want = a4->ValueAt(r, f), got = list.ValueAt(r, f);
                ASSERT_EQ(got.isNull(), want.isNull()) << r << " " << names[f].toStdString();
                ASSERT_EQ(ScPz1::FieldText(got), ScPz1::FieldText(want))
                    << r << " " << names[f].toStdString();
            }
            ASSERT_EQ(list.RecordAt(r).AsString(QStringLiteral("zy")),
                      a4->RecordAt(r).AsString(QStringLiteral("zy")));
        }
        const auto cells = ScPz1::RowSource(list), want = ScPz1::RowSource(*a4);
        for (int r = 0; r < want->RowCount(); ++r) {
            ASSERT_TRUE(list.ReadBlock(r + 1));
            for (int col = 0; col < ScPz1::kColCount; ++col) {
                ASSERT_EQ(cells->Cell(r, col), want->Cell(r, col)) << r << " " << col;
            }
        }
    }

    // "month/pzh/XhinPzh" of every line found.
    QStringList Lines(const ScPz1::Conditions& c, const QString& pzOrder = "0") {
        QStringList lines;
        std::unique_ptr<DbQuery> list = Open(c, pzOrder);
        for (list->First(); list && !list->Eof(); list->Next()) {
            lines << QStringLiteral("%1/%2/%3")
                         .arg(list->AsInt(QStringLiteral("month")))
                         .arg(list->AsInt(QStringLiteral("pzh")))
                         .arg(list->AsInt(QStringLiteral("XhinPzh")));
        }
        return lines;
    }

    BookTest::AccountSetFolder set_;
};

TEST_F(ScPz1CoreTest, EachConditionAloneAndCombined) {
    using Field = QString ScPz1::Conditions::*;
    struct Case {
        const char* label;
        std::vector<std::pair<Field, const char*>> typed;
        QStringList lines;
    };
    using C = ScPz1::Conditions;
    const Case cases[] = {
        {"the months alone list June",
         {{&C::month1, "6"}, {&C::month2, "6"}},
         {"6/1/1", "6/1/2", "6/2/1", "6/2/2", "6/3/1", "6/3/2", "6/3/3", "6/4/1", "6/4/2", "6/4/3",
          "6/5/1", "6/5/2"}},
        {"5 to empty: vouchers 5 and above of every month",
         {{&C::pzh1, "5"}},
         {"4/5/1", "4/5/2", "4/5/3", "6/5/1", "6/5/2", "7/9/1", "7/9/2", "7/10/1", "7/10/2"}},
        {"the numbers are numbers: 10 after 9, and 9 to 9 leaves 10 out",
         {{&C::pzh1, "9"}, {&C::pzh2, "9"}},
         {"7/9/1", "7/9/2"}},
        {"inclusive number bounds",
         {{&C::month2, "4"}, {&C::pzh1, "2"}, {&C::pzh2, "3"}},
         {"4/2/1", "4/2/2", "4/2/3", "4/3/1", "4/3/2", "4/3/3"}},
        {"the summary contains", {{&C::zy, " 现金 "}}, {"4/1/1", "4/1/2"}},
        {"a typed % stands for any run", {{&C::zy, "购%材"}}, {"4/3/1", "4/3/2", "4/3/3"}},
        {"a typed _ stands for one character", {{&C::zy, "美_收"}}, {"6/2/1", "6/2/2"}},
        {"quotes work as typed", {{&C::zy, "O'Neil's \"货"}}, {"12/4/1", "12/4/2"}},
        {"a first-level name lists its sub-accounts' lines",
         {{&C::km, "银行存款"}, {&C::month2, "6"}},
         {"4/1/2", "4/4/1", "6/2/1", "6/5/1", "6/5/2"}},
        {"a full name lists that account's lines",
         {{&C::km, "银行存款  外币存款"}},
         {"6/2/1", "6/5/2"}},
        {"the item name contains", {{&C::fz, "华东"}}, {"4/2/1", "4/4/2", "12/3/1"}},
        {"a debit lower bound of 100 drops the credit lines",
         {{&C::jf1, "100"}, {&C::month1, "4"}, {&C::month2, "4"}},
         {"4/1/1", "4/2/1", "4/3/1", "4/3/2", "4/4/1", "4/5/1"}},
        {"inclusive amount bounds",
         {{&C::jf1, "90"}, {&C::jf2, "100"}},
         {"7/1/1", "7/9/1", "7/10/1"}},
        {"credit bounds", {{&C::df1, "4000"}, {&C::df2, "4100"}}, {"4/5/2", "6/1/2", "12/1/2"}},
        {"combined",
         {{&C::month1, "4"}, {&C::month2, "6"}, {&C::zy, "钢"}, {&C::jf1, "1000"}},
         {"4/3/1", "4/3/2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        C conditions = Year2023();
        for (const auto& [field, text] : c.typed) {
            conditions.*field = QString::fromUtf8(text);
        }
        EXPECT_EQ(Lines(conditions), c.lines);
        ExpectLineListAsA4(conditions, QStringLiteral("0"));
        ExpectLineListAsA4(conditions, QStringLiteral("1"));
    }
    // Only the months: every line of the year.
    EXPECT_EQ(Lines(Year2023()).size(), 43);
}

// A list of many blocks, sorted by title clicks on texts, numbers, names and words, as the
// query of A4 gives and sorts it (a stable sort of the list's order).
TEST_F(ScPz1CoreTest, TheLinesReadABlockAtATimeAreThoseOfA4) {
    set_.Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700), "
        "codes(k, dm) AS (SELECT row_number() OVER (ORDER BY dm) - 1, dm FROM kjkmGL "
        "WHERE mj = 1), items(k, id) AS (SELECT row_number() OVER (ORDER BY id) - 1, id "
        "FROM fzkmGL) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
        "fzsx, jfJE, dfJE, jfSL, IsAuto, zdRen) "
        "SELECT 2030, 1 + i % 12, 1 + i % 28, 1 + i % 37, i, i % 3, "
        "iif(i % 5 = 0, NULL, '摘要' || (i % 17)), c.dm, 0, f.id, 0, 0, "
        "iif(i % 2 = 0, (i % 13) * 10.01, 0), iif(i % 2 = 1, (i % 11) * 7.03, 0), "
        "iif(i % 7 = 0, NULL, i % 4), i % 2, iif(i % 3 = 0, '李四', '张三') FROM n "
        "LEFT JOIN codes c ON c.k = i % 9 LEFT JOIN items f ON f.k = i % 4"));
    ScPz1::Conditions c = Year2023();
    c.year = QStringLiteral("2030");
    for (const QString& order : {QStringLiteral("0"), QStringLiteral("1")}) {
        ExpectLineListAsA4(c, order);
        for (const char* field :
             {"pzh", "zy", "jfje", "kjkmmc", "fzkmmc1", "IsAuto1", "jfsl", "zdRen", "day"}) {
            ExpectLineListAsA4(c, order, QString::fromLatin1(field));
            ExpectLineListAsA4(c, order, QString::fromLatin1(field), true);
        }
    }
    c.month1 = c.month2 = QStringLiteral("3");
    c.zy = QStringLiteral("摘要1");
    ExpectLineListAsA4(c, QStringLiteral("0"), QStringLiteral("jfje"), true);
}

// A title click orders the lines as the whole list's query sorted by that field would, equal
// fields keeping the list's order in either direction: nulls first, numbers by value (an
// integer and a fraction alike, -0 as 0), texts after the numbers in GBK order (letters A to Z
// as a to z), the names of accounts (their codes compared in either letter case), items and
// counter-parties, ticked flags; whether the lines lie close together in the table or far apart,
// their numbers close together or not.
// A blob or a whole number beyond 2^53 is ordered likewise.
TEST_F(ScPz1CoreTest, ATitleClickSortsAsTheWholeListsQueryWould) {
    set_.Exec(
        QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb, dj) VALUES "
                       "('AB01', '字母科目', 'zmkm', 'pxtu', 1, 1, 0, 0, 0, 0, 0)"));
    const QString lines = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 240) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, fzdm1, fzdm2, jfJE, "
        "dfJE, IsAuto, zdRen) "
        "SELECT 2034, 1 + (i * 7) % 12, 1 + i % 28, 1 + i % 5, i % 3, i % 2, "
        "CASE i % 9 WHEN 0 THEN NULL WHEN 1 THEN 'abc' WHEN 2 THEN 'ABC' WHEN 3 THEN '' "
        "WHEN 4 THEN '摘要' WHEN 5 THEN '张三' WHEN 6 THEN 'Zeta' WHEN 7 THEN '123' "
        "ELSE 'abc ' END, "
        "CASE i % 6 WHEN 0 THEN '1001' WHEN 1 THEN 'AB01' WHEN 2 THEN 'ab01' WHEN 3 THEN "
        "'1002001' WHEN 4 THEN '9999' ELSE '1122' END, "
        "CASE i % 5 WHEN 0 THEN 0 WHEN 1 THEN 2 WHEN 2 THEN 5 WHEN 3 THEN NULL ELSE 99 END, "
        "CASE i % 4 WHEN 0 THEN 0 WHEN 1 THEN 1 WHEN 2 THEN 11 ELSE 4 END, "
        "CASE i % 8 WHEN 0 THEN 5 WHEN 1 THEN -0.0 WHEN 2 THEN 0 WHEN 3 THEN NULL WHEN 4 THEN "
        "'x' WHEN 5 THEN 1e300 WHEN 6 THEN -2.5 ELSE 9007199254740991 END, "
        "iif(i % 3 = 0, 5.0, 0), i % 2, iif(i % 4 = 0, NULL, '张三') FROM n "
        "ORDER BY (i * 7919) % 241");
    set_.Exec(lines);
    ScPz1::Conditions c = Year2023();
    c.year = QStringLiteral("2034");
    const char* const fields[] = {"pzh",    "zy",      "jfje",     "dfje",    "kjdm",
                                  "kjkmmc", "fzkmmc1", "fzkmFLMC", "fzkmmc2", "IsAuto1",
                                  "zdRen",  "month",   "day"};
    auto expectEveryField = [&] {
        for (const char* field : fields) {
            for (const QString& order : {QStringLiteral("0"), QStringLiteral("1")}) {
                ExpectLineListAsA4(c, order, QString::fromLatin1(field));
                ExpectLineListAsA4(c, order, QString::fromLatin1(field), true);
            }
        }
    };
    {
        SCOPED_TRACE("close together");
        expectEveryField();
    }
    set_.Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
        "SELECT 2033, 1 + i % 12, 1, i, 1, 'x', '1001', 1, 0 FROM n"));
    set_.Exec(lines);
    {
        SCOPED_TRACE("far apart");
        expectEveryField();
    }
    // Numbers of the lines far apart: the places of the lines found by their numbers sorted.
    set_.Exec(QStringLiteral("UPDATE pzGL SET id = id + 200000 WHERE year = 2034 AND id % 3 = 0"));
    {
        SCOPED_TRACE("numbers far apart");
        expectEveryField();
    }
    // Values only the list's own query orders: a blob, a whole number beyond 2^53.
    set_.Exec(
        QStringLiteral("UPDATE pzGL SET zy = x'41e4b8ad', fjs = 9007199254740993 "
                       "WHERE year = 2034 AND pzh = 3"));
    for (const char* field : {"zy", "fjs"}) {
        ExpectLineListAsA4(c, QStringLiteral("0"), QString::fromLatin1(field));
        ExpectLineListAsA4(c, QStringLiteral("0"), QString::fromLatin1(field), true);
    }
}

// A title click orders every kind of value as SQLite orders the list's statement sorted on the
// field (with the GBK collation, then the list's order): Null, numbers by exact value (an integer
// beside a real beyond 2^63), texts, then blobs byte by byte, in a line's own field (摘要, 制单人,
// 附件数) and in a name looked up (the item's), either way round.  The order is SQLite's own.
TEST_F(ScPz1CoreTest, ATitleClickOrdersEveryKindOfValueAsSqliteOrdersTheStatement) {
    set_.Exec(QStringLiteral(R"SQL(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, fzdm1, jfJE, dfJE, zdRen)
SELECT 2035, 1 + i % 3, 1, 1 + i % 7, i,
  CASE i % 10 WHEN 0 THEN 9223372036854775807 WHEN 1 THEN 9223372036854775808.0
    WHEN 2 THEN 9007199254740993 WHEN 3 THEN 1e19 WHEN 4 THEN -1e19 WHEN 5 THEN NULL
    WHEN 6 THEN 'x' WHEN 7 THEN x'00' WHEN 8 THEN -9223372036854775808 ELSE 5 END,
  CASE i % 9 WHEN 0 THEN 'abc' WHEN 1 THEN x'41' WHEN 2 THEN x'' WHEN 3 THEN NULL
    WHEN 4 THEN '中' WHEN 5 THEN x'ff' WHEN 6 THEN '' WHEN 7 THEN x'41e4b8ad' ELSE 'ABC' END,
  '1001', 1 + i % 11, 1, 0,
  CASE i % 5 WHEN 0 THEN x'e5bca0' WHEN 1 THEN '张三' WHEN 2 THEN NULL WHEN 3 THEN x'00'
    ELSE 'a' END
FROM n ORDER BY (i * 37) % 61
)SQL"));
    set_.Exec(QStringLiteral("UPDATE fzkmGL SET mc = CAST(mc AS BLOB) WHERE ID % 2 = 0"));
    set_.Exec(QStringLiteral("UPDATE fzkmGL SET mc = x'' WHERE ID = 7"));
    ScPz1::Conditions c = Year2023();
    c.year = QStringLiteral("2035");
    for (const QString& order : {QStringLiteral("0"), QStringLiteral("1")}) {
        const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(c, order);
        ASSERT_TRUE(q.has_value());
        for (const char* field : {"zy", "zdRen", "fjs", "fzkmmc1"}) {
            for (const bool descending : {false, true}) {
                SCOPED_TRACE(order.toStdString() + " " + field + (descending ? " desc" : ""));
                ScPz1::LineList list;
                QString error;
                ASSERT_TRUE(list.Open(set_.Db(), *q, &error)) << error.toStdString();
                ASSERT_TRUE(list.SortBy(QString::fromLatin1(field), descending, &error))
                    << error.toStdString();
                std::unique_ptr<DbQuery> sqlite;
                ASSERT_TRUE(
                    OpenQuery(sqlite, set_.Db(),
                              QStringLiteral("select id from A4 where ") + q->where +
                                  QStringLiteral(" order by ") + QString::fromLatin1(field) +
                                  QStringLiteral(" collate gbk") +
                                  (descending ? QStringLiteral(" desc") : QString()) +
                                  QStringLiteral(", year, month, pzh,") + ScPz1::LineOrder(order),
                              q->params));
                ASSERT_EQ(list.RecordCount(), sqlite->RecordCount());
                ASSERT_EQ(list.RecordCount(), 60);
                for (int r = 1; r <= sqlite->RecordCount(); ++r) {
                    ASSERT_EQ(list.NumberAt(r), sqlite->ValueAt(r, 0).toLongLong()) << r;
                }
            }
        }
    }
}

// A title click once another copy has changed the lines of the list sorts the lines as they are
// now, with their count and totals: a line added, a line deleted, a line replaced (the count the
// same), a line moved out of the months, a field of a line listed changed, an amount of a line
// listed changed (the lines the same, their totals not); on a field sorted in
// memory, and on one only the whole list's statement orders (a blob among the summaries).  None
// leaves the order shown as it was.
TEST_F(ScPz1CoreTest, ATitleClickAfterTheLinesChangedSortsThemAsTheyAreNow) {
    const struct {
        const char* label;
        const char* change;  // ?1: the number of the first line listed, ?2: of the last
    } changes[] = {
        {"a line added",
         "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) SELECT 2023, 8, "
         "1, 20, 1, '新', '1001', 12.34, 0 WHERE ?1 <> ?2"},
        {"a line deleted", "DELETE FROM pzGL WHERE id = ?1 OR id = -?2"},
        {"a line replaced",
         "UPDATE pzGL SET id = (SELECT max(id) + 1 FROM pzGL), zy = '换' WHERE id = ?1 OR id = "
         "-?2"},
        {"a line moved out of the months", "UPDATE pzGL SET year = 2099 WHERE id = ?2 OR id = -?1"},
        {"a summary changed", "UPDATE pzGL SET zy = '😀' WHERE id = ?2 OR id = -?1"},
        {"an amount changed",
         "UPDATE pzGL SET jfJE = jfJE + 1.25, dfJE = dfJE - 0.5 WHERE id = ?2 OR id = -?1"},
    };
    const struct {
        const char* label;
        const char* blob;  // run before the list is read
    } fields[] = {
        {"in memory", ""},
        {"through the whole list's statement",
         "UPDATE pzGL SET zy = x'41e4b8ad' WHERE year = 2023 AND month = 12"},
    };
    set_.Exec(QStringLiteral("CREATE TABLE kept AS SELECT * FROM pzGL WHERE year = 2023"));
    for (const auto& field : fields) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(field.label) + ", " + change.label);
            set_.Exec(QStringLiteral("DELETE FROM pzGL WHERE year IN (2023, 2099)"));
            set_.Exec(QStringLiteral("INSERT INTO pzGL SELECT * FROM kept"));
            if (*field.blob != '\0') {
                set_.Exec(QString::fromUtf8(field.blob));
            }
            const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(Year2023(), "0");
            ASSERT_TRUE(q.has_value());
            ScPz1::LineList list;
            QString error;
            ASSERT_TRUE(list.Open(set_.Db(), *q, &error)) << error.toStdString();
            set_.Exec(QString::fromUtf8(change.change),
                      {list.NumberAt(1), list.NumberAt(list.RecordCount())});
            for (const bool descending : {true, false}) {
                ASSERT_TRUE(list.SortBy(QStringLiteral("zy"), descending, &error))
                    << error.toStdString();
                ExpectListAsA4(list, Year2023(), QStringLiteral("0"), QStringLiteral("zy"),
                               descending);
            }
        }
    }
}

// The read of a block of lines belongs to the order of the lines shown it was made in: once the
// list is read again or sorted, a block read before is not kept (its lines are others), and the
// lines come as they are in the new order when read for it.  A block that fails is said as
// failed, its lines reading so, and is not offered for reading again until the next order (but as
// a read again once the set can be read at once: LineBlocksTest).
TEST_F(ScPz1CoreTest, ABlockReadForTheOrderBeforeIsNotKept) {
    set_.Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
        "SELECT 2032, 1 + i % 12, 1, i, 1, 'z' || (1000 - i), '1001', i, 0 FROM n"));
    ScPz1::Conditions c = Year2023();
    c.year = QStringLiteral("2032");
    const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(c, "0");
    ASSERT_TRUE(q.has_value());
    const int zy = ScPz1::LineList().FieldIndex(QStringLiteral("zy"));
    const struct {
        const char* what;
        std::function<bool(ScPz1::LineList&, QString*)> reorder;
    } cases[] = {
        {"read again", [&](ScPz1::LineList& l, QString* e) { return l.Open(set_.Db(), *q, e); }},
        {"sorted", [](ScPz1::LineList& l, QString* e) { return l.SortBy("zy", false, e); }},
    };
    for (const auto& kase : cases) {
        SCOPED_TRACE(kase.what);
        ScPz1::LineList list;
        QString error;
        ASSERT_TRUE(list.Open(set_.Db(), *q, &error)) << error.toStdString();
        ASSERT_EQ(list.RecordCount(), 400);
        EXPECT_FALSE(list.Held(200));
        std::optional<ScPz1::LineList::BlockRead> before = list.BlockWork(200);
        ASSERT_TRUE(before.has_value());
        before->Do();
        ASSERT_TRUE(before->block.read) << before->block.error.toStdString();
        ASSERT_TRUE(kase.reorder(list, &error)) << error.toStdString();
        EXPECT_EQ(list.TakeBlock(std::move(*before), &error), ScPz1::LineList::Taken::Stale);
        EXPECT_FALSE(list.Held(200));
        EXPECT_FALSE(list.ValueAt(200, zy).isValid());
        ASSERT_TRUE(list.ReadBlock(200, &error)) << error.toStdString();
        std::unique_ptr<DbQuery> a4 = Open(c);
        if (std::string(kase.what) == "sorted") {
            a4->SortBy(QStringLiteral("zy"));
        }
        for (int r = 129; r <= 256; ++r) {
            ASSERT_EQ(list.ValueAt(r, zy).toString(), a4->ValueAt(r, zy).toString()) << r;
        }
    }
    // A block that fails reads as failed, is offered no more, and is read with the next order.
    ScPz1::LineList list;
    QString error;
    ASSERT_TRUE(list.Open(set_.Db(), *q, &error)) << error.toStdString();
    std::optional<ScPz1::LineList::BlockRead> failing = list.BlockWork(300);
    ASSERT_TRUE(failing.has_value());
    failing->block.db = QStringLiteral("no such set.mdb");
    failing->Do();
    EXPECT_FALSE(failing->block.read);
    EXPECT_EQ(list.TakeBlock(std::move(*failing), &error), ScPz1::LineList::Taken::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(list.Failed(300) && list.Failed(257) && list.Failed(384));
    EXPECT_FALSE(list.Failed(256) || list.Failed(385) || list.Held(300));
    EXPECT_FALSE(list.BlockWork(300).has_value());
    ASSERT_TRUE(list.SortBy(QStringLiteral("zy"), true, &error)) << error.toStdString();
    EXPECT_FALSE(list.Failed(300));
    EXPECT_TRUE(list.ReadBlock(300, &error)) << error.toStdString();
}

// A title click's work holds what it reads: it sorts the lines listed when it was made though
// the list goes meanwhile, and the order it found is not given to a list read again since.
TEST_F(ScPz1CoreTest, ATitleClicksWorkHoldsWhatItReads) {
    const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(Year2023(), "0");
    ASSERT_TRUE(q.has_value());
    QString error;
    ScPz1::LineList::Sorting work;
    std::vector<qint64> listed;
    {
        ScPz1::LineList list;
        ASSERT_TRUE(list.Open(set_.Db(), *q, &error)) << error.toStdString();
        for (int r = 1; r <= list.RecordCount(); ++r) {
            listed.push_back(list.NumberAt(r));
        }
        work = list.SortWork(QStringLiteral("jfje"), true);
    }
    work.Do();
    ASSERT_TRUE(work.sorted) << work.error.toStdString();
    EXPECT_FALSE(work.renewed);
    ASSERT_EQ(work.shown.Size(), listed.size());
    ScPz1::LineList list;
    ASSERT_TRUE(list.Open(set_.Db(), *q, &error)) << error.toStdString();
    ScPz1::LineList::Sorting early = list.SortWork(QStringLiteral("jfje"), true);
    ASSERT_TRUE(list.Open(set_.Db(), *q, &error)) << error.toStdString();
    early.Do();
    ASSERT_TRUE(early.sorted) << early.error.toStdString();
    error.clear();
    EXPECT_FALSE(list.TakeSort(std::move(early), &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    for (int r = 1; r <= list.RecordCount(); ++r) {
        ASSERT_EQ(list.NumberAt(r), listed[static_cast<size_t>(r - 1)]) << r;
    }
}

// The lines of a voucher in their order however they were entered, with the totals of the
// lines found: numbers in a voucher out of their entry order, equal and negative ones, amounts
// that order the lines, and values of that order that are no plain number (Null, a text), under
// every condition that joins the names.
TEST_F(ScPz1CoreTest, TheLinesOfAVoucherFollowTheirOrderHoweverEntered) {
    const struct {
        const char* label;
        const char* lines;  // rows of (month, pzh, XhinPzh, kjdm, fzdm1, jfJE, dfJE)
    } cases[] = {
        {"entered backwards, equal numbers by entry",
         "VALUES (1, 1, 3, '1001', 0, 5, 0), (1, 1, 2, '4001', 0, 0, 7.5), "
         "(1, 1, 1, '1001', 0, 2.5, 0), (1, 1, 2, '1001', 0, 0, -3), (1, 2, 9, '1001', 0, 1, 0), "
         "(1, 2, -1, '4001', 0, 0, 1), (2, 1, 1, '1001', 0, 0.01, 0), (1, 1, 0, '4001', 0, 0, 0.07)"},
        {"a line without its number in the voucher",
         "VALUES (3, 1, 2, '1001', 0, 5, 0), (3, 1, NULL, '4001', 0, 0, 5), "
         "(3, 1, 1, '1001', 0, 1, 0)"},
        {"a voucher without its number, an amount that is a text",
         "VALUES (4, NULL, 2, '1001', 0, 5, 0), (4, NULL, 1, '4001', 0, 'abc', 5), "
         "(4, 0, 1, '1001', 0, 1, 0), (4, 1, 1, '4001', 0, NULL, NULL)"},
        {"a voucher of many lines entered backwards",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 90) "
         "SELECT 5, 7, 100 - i / 2, iif(i % 3 = 0, '4001', '1001'), 0, (i % 4) * 1.5, "
         "(i % 5) * 2.25 FROM n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        set_.Exec(QStringLiteral("DELETE FROM pzGL WHERE year = 2031"));
        set_.Exec(
            QStringLiteral("INSERT INTO pzGL (month, pzh, XhinPzh, kjdm, fzdm1, jfJE, dfJE) ") +
            QString::fromUtf8(c.lines));
        set_.Exec(
            QStringLiteral("UPDATE pzGL SET year = 2031, day = 1, zy = 'x' WHERE year IS "
                           "NULL OR year = 0"));
        ScPz1::Conditions all = Year2023();
        all.year = QStringLiteral("2031");
        ScPz1::Conditions named = all;
        named.km = QStringLiteral("现金");
        ScPz1::Conditions items = all;
        items.fz = QStringLiteral("%");
        for (const ScPz1::Conditions& conditions : {all, named, items}) {
            for (const QString& order : {QStringLiteral("0"), QStringLiteral("1")}) {
                ExpectLineListAsA4(conditions, order);
            }
        }
    }
}

// Lines stored out of the list's order: the months of two years interleaved along the row ids,
// the lines of a voucher apart from one another and out of their order, equal numbers in a
// voucher and equal amounts, listed as A4 lists them with A4's totals, by every condition; read
// in the table's order while the year's lines lie close together, and through the index once
// they lie scattered among many lines of another year.
TEST_F(ScPz1CoreTest, LinesStoredOutOfMonthOrderAreListedInTheListsOrder) {
    const QString lines = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600), "
        "codes(k, dm) AS (SELECT row_number() OVER (ORDER BY dm) - 1, dm FROM kjkmGL "
        "WHERE mj = 1), items(k, id) AS (SELECT row_number() OVER (ORDER BY id) - 1, id "
        "FROM fzkmGL) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
        "fzsx, jfJE, dfJE, IsAuto, zdRen) "
        "SELECT iif(i % 10 = 0, 2031, 2032), 1 + (i / 4 * 5) % 12, 1 + i % 28, 1 + i / 48, "
        "iif(i % 8 = 0, 2, 4 - i % 4), 0, '摘要' || (i % 7), c.dm, 0, f.id, 0, 0, "
        "iif(i % 17 = 0, -1.5, iif(i % 2 = 0, (i % 13) * 10.01, 0)), "
        "iif(i % 2 = 1, (i % 11) * 7.03, 0), 0, '张三' FROM n "
        "LEFT JOIN codes c ON c.k = i % 9 LEFT JOIN items f ON f.k = i % 4 "
        "ORDER BY (i * 7919) % 601");
    set_.Exec(lines);
    using C = ScPz1::Conditions;
    const struct {
        const char* label;
        std::vector<std::pair<QString C::*, const char*>> typed;
    } cases[] = {
        {"the whole year", {}},
        {"some months", {{&C::month1, "3"}, {&C::month2, "5"}}},
        {"one month", {{&C::month1, "7"}, {&C::month2, "7"}}},
        {"voucher numbers", {{&C::pzh1, "2"}, {&C::pzh2, "9"}}},
        {"the summary", {{&C::zy, "摘要3"}}},
        {"the account's name", {{&C::km, "现金"}}},
        {"the item's name", {{&C::fz, "华东"}}},
        {"amounts", {{&C::jf1, "50"}, {&C::df2, "40"}}},
    };
    auto expectEveryCase = [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            C conditions = Year2023();
            conditions.year = QStringLiteral("2032");
            for (const auto& [field, text] : c.typed) {
                conditions.*field = QString::fromUtf8(text);
            }
            for (const QString& order : {QStringLiteral("0"), QStringLiteral("1")}) {
                ExpectLineListAsA4(conditions, order);
                // The totals read alone are those of the lines listed.
                const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(conditions, order);
                ASSERT_TRUE(q);
                ScPz1::Totals alone;
                QString error;
                ASSERT_TRUE(ScPz1::ReadTotals(set_.Db(), *q, &alone, &error))
                    << error.toStdString();
                const ScPz1::Totals want = ScPz1::Sum(*Open(conditions, order));
                EXPECT_EQ(alone.count, want.count);
                EXPECT_EQ(alone.debitCents, want.debitCents);
                EXPECT_EQ(alone.creditCents, want.creditCents);
            }
        }
    };
    {
        SCOPED_TRACE("close together");
        expectEveryCase();
    }
    // Many lines of another year, then one more of 2032: its lines now lie far apart.
    set_.Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
        "SELECT 2033, 1 + i % 12, 1, i, 1, 'x', '1001', 1, 0 FROM n"));
    set_.Exec(
        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
                       "VALUES (2032, 3, 1, 2, 0, '摘要3', '1001', 60, 0)"));
    {
        SCOPED_TRACE("far apart");
        expectEveryCase();
    }
}

// Voucher 1 of January and voucher 1 of February, next to each other in the list: each keeps its
// own lines, in either order of a voucher's lines, whether their lines lie close together in the
// table (read in its order) or far apart (through the months' index, where a voucher ends where
// its month or its number changes).
TEST_F(ScPz1CoreTest, VouchersOfOneNumberInNeighbouringMonthsKeepTheirLinesApart) {
    const QString insert = QStringLiteral(
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) VALUES ");
    set_.Exec(insert + QStringLiteral("(2031, 1, 5, 1, 2, '一月', '6001', 0, 8), "
                                      "(2031, 1, 5, 1, 1, '一月', '1001', 8, 0)"));
    const QString february = QStringLiteral(
        "(2031, 2, 5, 1, 1, '二月', '1001', 3, 0), "
        "(2031, 2, 5, 1, 2, '二月', '6001', 0, 3)");
    ScPz1::Conditions c = Year2023();
    c.year = QStringLiteral("2031");
    // "month/XhinPzh" of the lines listed.
    auto listed = [&](const QString& pzOrder) {
        const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(c, pzOrder);
        QStringList lines;
        ScPz1::LineList list;
        QString error;
        if (!q || !list.Open(set_.Db(), *q, &error)) {
            ADD_FAILURE() << error.toStdString();
            return lines;
        }
        for (int r = 1; r <= list.RecordCount(); ++r) {
            EXPECT_TRUE(list.ReadBlock(r));
            lines << QStringLiteral("%1/%2")
                         .arg(list.ValueAt(r, list.FieldIndex(QStringLiteral("month"))).toInt())
                         .arg(list.ValueAt(r, list.FieldIndex(QStringLiteral("XhinPzh"))).toInt());
        }
        return lines;
    };
    const struct {
        const char* label;
        const char* between;  // lines of another year stored between the two vouchers
    } cases[] = {
        {"close together", nullptr},
        {"far apart",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
         "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
         "SELECT 2033, 1 + i % 12, 1, i, 1, 'x', '1001', 1, 0 FROM n"},
    };
    for (const auto& layout : cases) {
        SCOPED_TRACE(layout.label);
        set_.Exec(QStringLiteral("DELETE FROM pzGL WHERE year = 2031 AND month = 2"));
        if (layout.between != nullptr) {
            set_.Exec(QString::fromUtf8(layout.between));
        }
        set_.Exec(insert + february);
        // By entry, then debit lines first (credit 0), each voucher's alone.
        EXPECT_EQ(listed(QStringLiteral("0")), (QStringList{"1/1", "1/2", "2/1", "2/2"}));
        EXPECT_EQ(listed(QStringLiteral("1")), (QStringList{"1/1", "1/2", "2/1", "2/2"}));
        for (const QString& order : {QStringLiteral("0"), QStringLiteral("1")}) {
            ExpectLineListAsA4(c, order);
        }
    }
}

// The skewed books of the benchmarks, small, once stored month after month and once with their
// months interleaved along the row ids: the same lines listed in the same order with the same
// totals (each field alike but the line's number), and on the interleaved books as A4 lists them.
TEST_F(ScPz1CoreTest, TheSameBooksInEitherStorageOrderListAlike) {
    for (const char* table : {"pzGL", "yeGL", "kjkmGL", "fzkmGL"}) {
        set_.Exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }
    DbDetail::DropIdle();
    const QString inOrder = SysDataDir + QStringLiteral("cw2.mdb");
    ASSERT_TRUE(QFile::copy(set_.Db(), inOrder));
    for (const QString& db : {set_.Db(), inOrder}) {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db).constData(), &handle, SQLITE_OPEN_READWRITE,
                                  nullptr),
                  SQLITE_OK);
        SkewedBooks::Options options;
        options.lines = 3000;
        options.interleaved = db == set_.Db();
        std::string why;
        const bool filled = SkewedBooks::Fill(handle, options, nullptr, &why);
        sqlite3_close(handle);
        ASSERT_TRUE(filled) << why;
    }
    // The months of the interleaved books change along the row ids voucher after voucher.
    const QStringList changes = set_.Rows(
        QStringLiteral("SELECT count(*) AS n FROM (SELECT month, lag(month) OVER (ORDER BY id) AS "
                       "before FROM pzGL WHERE year = 2024) WHERE month <> before"));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_GT(changes[0].toInt(), 500);

    using C = ScPz1::Conditions;
    const std::vector<std::pair<QString C::*, const char*>> cases[] = {
        {}, {{&C::month1, "4"}, {&C::month2, "9"}}, {{&C::zy, "现金"}}, {{&C::km, "银行"}}};
    for (const auto& typed : cases) {
        C conditions = Year2023();
        conditions.year = QStringLiteral("2024");
        for (const auto& [field, text] : typed) {
            conditions.*field = QString::fromUtf8(text);
        }
        SCOPED_TRACE(
            QString(conditions.month1 + u' ' + conditions.zy + u' ' + conditions.km).toStdString());
        for (const QString& order : {QStringLiteral("0"), QStringLiteral("1")}) {
            ExpectLineListAsA4(conditions, order);
            const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(conditions, order);
            ASSERT_TRUE(q);
            ScPz1::LineList interleaved, monthAfterMonth;
            QString error;
            ASSERT_TRUE(interleaved.Open(set_.Db(), *q, &error)) << error.toStdString();
            ASSERT_TRUE(monthAfterMonth.Open(inOrder, *q, &error)) << error.toStdString();
            ASSERT_GT(interleaved.RecordCount(), 0);
            ASSERT_EQ(interleaved.RecordCount(), monthAfterMonth.RecordCount());
            EXPECT_EQ(ScPz1::TotalsText(interleaved.ListTotals()),
                      ScPz1::TotalsText(monthAfterMonth.ListTotals()));
            const int fields = static_cast<int>(ScPz1::LineList::FieldNames().size());
            for (int r = 1; r <= interleaved.RecordCount(); ++r) {
                ASSERT_TRUE(interleaved.ReadBlock(r) && monthAfterMonth.ReadBlock(r));
                for (int f = 1; f < fields; ++f) {  // field 0 is the line's number
                    ASSERT_EQ(ScPz1::FieldText(interleaved.ValueAt(r, f)),
                              ScPz1::FieldText(monthAfterMonth.ValueAt(r, f)))
                        << r << " " << ScPz1::LineList::FieldNames()[f].toStdString();
                }
            }
        }
    }
}

// The table is read in its own order where the lines of the year and months make up much of it
// (a third of its row ids or more), through the months' index where they make up little, however
// the months lie along the row ids; the list is the same either way.  2035 holds 2,400 lines,
// month after month or its months interleaved, beside 600 lines of 2036 stored after them, their
// row ids following those of the set's other lines without a gap.
TEST_F(ScPz1CoreTest, TheTableIsReadInItsOrderWhereTheMonthsMakeUpMuchOfIt) {
    const struct {
        const char* label;
        const char* month;  // of line i of 2035
        const char* year;
        const char* month1;
        const char* month2;
        bool tableOrder;
    } cases[] = {
        {"the whole year, month after month", "1 + i / 200", "2035", "0", "12", true},
        {"the whole year, interleaved", "1 + i % 12", "2035", "0", "12", true},
        {"half the year, month after month", "1 + i / 200", "2035", "1", "6", true},
        {"half the year, interleaved", "1 + i % 12", "2035", "7", "12", true},
        {"one month, month after month", "1 + i / 200", "2035", "6", "6", false},
        {"one month, interleaved", "1 + i % 12", "2035", "6", "6", false},
        {"a year of a fifth of the lines", "1 + i / 200", "2036", "0", "12", false},
        {"a year without lines", "1 + i / 200", "2037", "0", "12", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        set_.Exec(QStringLiteral("DELETE FROM pzGL WHERE year >= 2035"));
        set_.Exec(QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                      "2399) INSERT INTO pzGL (id, year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, "
                      "dfJE) SELECT (SELECT max(id) FROM pzGL) + 1 + i, 2035, %1, 1, 1 + i / 2, "
                      "1 + i % 2, 'x', '1001', i % 2, 1 - i % 2 FROM n")
                      .arg(QLatin1String(c.month)));
        set_.Exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 599) "
            "INSERT INTO pzGL (id, year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
            "SELECT (SELECT max(id) FROM pzGL) + 1 + i, 2036, 1 + i / 50, 1, 1 + i / 2, "
            "1 + i % 2, 'y', '1001', 1, 0 FROM n"));
        ScPz1::Conditions conditions = Year2023();
        conditions.year = QString::fromLatin1(c.year);
        conditions.month1 = QString::fromLatin1(c.month1);
        conditions.month2 = QString::fromLatin1(c.month2);
        const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(conditions, "0");
        ASSERT_TRUE(q.has_value());
        ScPz1::LineList list;
        QString error;
        ASSERT_TRUE(list.Open(set_.Db(), *q, &error)) << error.toStdString();
        EXPECT_EQ(list.LastSpans().tableOrder, c.tableOrder);
        ExpectLineListAsA4(conditions, QStringLiteral("0"));
    }
}

// The numbers read back as appended, whatever their runs and gaps, in pieces whole or not; a
// year entered voucher after voucher takes next to nothing.
TEST(ScPz1LineNumbers, ReadBackAsAppended) {
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const struct {
        const char* label;
        int count;
        std::function<qint64(int)> number;
    } cases[] = {
        {"none", 0, [](int i) { return qint64{i}; }},
        {"one", 1, [](int) { return qint64{7}; }},
        {"consecutive, a piece and one", 129, [](int i) { return qint64{1000} + i; }},
        {"backwards", 300, [](int i) { return qint64{5000} - i; }},
        {"small gaps", 1000, [](int i) { return qint64{i} * 3 + (i % 7); }},
        {"gaps beyond 2 bytes", 500, [](int i) { return qint64{i} * 70000 - 9; }},
        {"gaps beyond 4 bytes", 400, [](int i) { return (qint64{i} % 5) << 40; }},
        {"the extremes", 260, [=](int i) { return i % 2 == 0 ? kMin + i : kMax - i; }},
        {"runs broken", 1000, [](int i) { return qint64{i} + (i / 50) * 1000; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScPz1::LineNumbers numbers;
        for (int i = 0; i < c.count; ++i) {
            numbers.Append(c.number(i));
        }
        ASSERT_EQ(numbers.Size(), static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i) {
            ASSERT_EQ(numbers.At(static_cast<size_t>(i)), c.number(i)) << i;
        }
    }
    ScPz1::LineNumbers year;
    for (qint64 n = 1; n <= 1000000; ++n) {
        year.Append(n);
    }
    EXPECT_LT(year.Bytes(), 1000000u / 4);
    EXPECT_EQ(year.At(999999), 1000000);
    year.Clear();
    EXPECT_TRUE(year.Empty());
}

TEST_F(ScPz1CoreTest, TheValuesAreBoundNeverSpliced) {
    ScPz1::Conditions c = Year2023();
    c.zy = QStringLiteral("' or '1'='1");
    c.pzh1 = QStringLiteral("3");
    const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(c, QStringLiteral("0"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->where,
              QStringLiteral("(month >= ?) and (month <= ?) and (pzh >= ?) and (zy like ?)"));
    EXPECT_EQ(q->params,
              (QVariantList{QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2023"), 0LL,
                            12LL, 3LL, QStringLiteral("%' or '1'='1%")}));
    EXPECT_EQ(q->sql, QStringLiteral("select * from A4 where ") + q->where +
                          QStringLiteral(" order by year, month, pzh, XhInPzh,id "));
    EXPECT_TRUE(Lines(c).isEmpty());
}

TEST_F(ScPz1CoreTest, ABoundThatIsNoNumberReadsNoList) {
    using Field = QString ScPz1::Conditions::*;
    using ScPz1::Bound;
    const struct {
        const char* text;
        Field field;
        Bound named;  // the condition said to be no number
    } cases[] = {
        {"-", &ScPz1::Conditions::jf1, Bound::Jf1},
        {".", &ScPz1::Conditions::df2, Bound::Df2},
        {"+", &ScPz1::Conditions::jf2, Bound::Jf2},
        {"", &ScPz1::Conditions::month1, Bound::Month1},
        {"x", &ScPz1::Conditions::pzh1, Bound::Pzh1},
        {"1.5", &ScPz1::Conditions::pzh2, Bound::Pzh2},
        {" - ", &ScPz1::Conditions::df1, Bound::Df1},
        {"13x", &ScPz1::Conditions::month2, Bound::Month2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScPz1::Conditions typed = Year2023();
        typed.*c.field = QString::fromLatin1(c.text);
        Bound named = c.named == Bound::Month1 ? Bound::Df2 : Bound::Month1;
        EXPECT_FALSE(ScPz1::BuildListQuery(typed, QStringLiteral("0"), &named).has_value());
        EXPECT_EQ(named, c.named);
        // With a later condition no number too, the first is named.
        typed.df2 = QStringLiteral("-");
        EXPECT_FALSE(ScPz1::BuildListQuery(typed, QStringLiteral("0"), &named).has_value());
        EXPECT_EQ(named, c.named);
    }
    ScPz1::Conditions c = Year2023();
    c.jf1 = QStringLiteral(" -12.5 ");
    EXPECT_TRUE(ScPz1::BuildListQuery(c, QStringLiteral("0")).has_value());
}

TEST_F(ScPz1CoreTest, PzOrderOtherThan0PutsDebitLinesFirstAndANegativeCreditBeforeThem) {
    set_.Exec(QStringLiteral(
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, jfJE, dfJE) VALUES "
        "(2023, 2, 1, 1, 1, 0, 'a', '1001', 100, 0), (2023, 2, 1, 1, 2, 0, 'b', '6001', 0, 200), "
        "(2023, 2, 1, 1, 3, 0, 'c', '1001', 50, 0), (2023, 2, 1, 1, 4, 0, 'd', '6001', 0, -30), "
        "(2023, 2, 1, 1, 5, 0, 'e', '6001', 0, 200)"));
    ScPz1::Conditions c = Year2023();
    c.month1 = c.month2 = QStringLiteral("2");
    EXPECT_EQ(Lines(c, QStringLiteral("0")),
              (QStringList{"2/1/1", "2/1/2", "2/1/3", "2/1/4", "2/1/5"}));
    // -30 first, then the debits smallest first, then the credits (equal ones as stored).
    EXPECT_EQ(Lines(c, QStringLiteral("1")),
              (QStringList{"2/1/4", "2/1/3", "2/1/1", "2/1/2", "2/1/5"}));
    EXPECT_EQ(ScPz1::LineOrder(QString()), QStringLiteral(" dfje,jfje,id "));
}

TEST_F(ScPz1CoreTest, TotalsAreExactToTheCent) {
    std::unique_ptr<DbQuery> list = Open(Year2023());
    const ScPz1::Totals t = ScPz1::Sum(*list);
    EXPECT_EQ(t.count, 43);
    // 2023's debits and credits, balanced voucher by voucher.
    EXPECT_EQ(t.debitCents, 10569356);
    EXPECT_EQ(t.creditCents, 10569356);
    EXPECT_EQ(ScPz1::TotalsText(t), QStringLiteral("●记 录 数：43    ●借方合计：105693.56     "
                                                   "●贷方合计：105693.56"));
    // A thousand lines of a cent: summed as doubles they miss 10 by a trace.
    set_.Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
        "SELECT 2030, 1, 1, i, 1, 'x', '1001', 0.01, 0.07 FROM n"));
    ScPz1::Conditions c = Year2023();
    c.year = QStringLiteral("2030");
    list = Open(c);
    double floating = 0;
    for (list->First(); !list->Eof(); list->Next()) {
        floating += list->AsDouble(QStringLiteral("jfje"));
    }
    ASSERT_NE(floating, 10.0);
    EXPECT_EQ(ScPz1::TotalsText(ScPz1::Sum(*list)),
              QStringLiteral("●记 录 数：1000    ●借方合计：10     ●贷方合计：70"));
    // The totals of the lines found, whatever their order.
    list->SortBy(QStringLiteral("pzh"), true);
    EXPECT_EQ(ScPz1::Sum(*list).debitCents, 1000);
}

namespace {

// Another program copy writing the set's database: it takes the write lock, makes its changes and
// commits, waiting (up to a hang's deadline) for the readers' locks.
class OtherCopy {
public:
    OtherCopy(const QString& path, const std::string& sql)
        : copy_(path.toStdString(), TestSupport::kHangMs, [this, sql](sqlite3* db) {
              committed_ = sqlite3_exec(db, ("BEGIN IMMEDIATE;" + sql + ";COMMIT;").c_str(),
                                        nullptr, nullptr, nullptr) == SQLITE_OK;
          }) {}

    // Whether the copy has committed or waits for a reader's lock to commit.
    bool CommittedOrWaiting() const { return copy_.Ended() || copy_.Waited(); }
    // Whether it committed, once it has ended.
    bool Committed() {
        copy_.Join();
        return committed_;
    }

private:
    bool committed_ = false;  // before the copy, whose work sets it
    TestSupport::AnotherCopy copy_;
};

struct ListRead {
    std::vector<qint64> ids;
    ScPz1::Totals totals;
};

// The lines' numbers (id) as the list holds them, with its totals.
ListRead ReadList(const QString& db, const ScPz1::ListQuery& q) {
    ScPz1::LineList list;
    QString error;
    EXPECT_TRUE(list.Open(db, q, &error)) << error.toStdString();
    ListRead read;
    for (int r = 1; r <= list.RecordCount(); ++r) {
        read.ids.push_back(list.NumberAt(r));
    }
    read.totals = ScPz1::Sum(list);
    return read;
}

// The count and totals of the lines listed, summed from their fields.
ScPz1::Totals SumOfFields(ScPz1::LineList& list) {
    ScPz1::Totals t;
    const int jf = list.FieldIndex(QStringLiteral("jfje"));
    const int df = list.FieldIndex(QStringLiteral("dfje"));
    for (int r = 1; r <= list.RecordCount(); ++r) {
        EXPECT_TRUE(list.ReadBlock(r));
        ++t.count;
        t.debitCents += qRound64(list.ValueAt(r, jf).toDouble() * 100);
        t.creditCents += qRound64(list.ValueAt(r, df).toDouble() * 100);
    }
    return t;
}

}  // namespace

// The count and totals beside the list are those of the lines listed, whatever another copy writes
// between the statement of the totals and that of the lines: both are read at one moment.
TEST_F(ScPz1CoreTest, TheTotalsAreThoseOfTheLinesListedWhateverIsWrittenBetweenTheReads) {
    const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(Year2023(), "0");
    ASSERT_TRUE(q.has_value());
    const QString path = GetDbFullName(set_.Db());
    const struct {
        const char* what;
        const char* sql;
    } cases[] = {
        {"a voucher saved again: a line replaced by one of another amount (the count stays)",
         "DELETE FROM pzGL WHERE year = 2023 AND month = 7 AND pzh = 10 AND XhinPzh = 2;"
         "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
         "VALUES (2023, 7, 21, 10, 2, '十号', '4001', 0, 77.5)"},
        {"a voucher added",
         "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, dfJE) "
         "VALUES (2023, 8, 1, 20, 1, '新', '1001', 12.34, 0)"},
        {"a voucher deleted", "DELETE FROM pzGL WHERE year = 2023 AND month = 7 AND pzh = 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ListRead before = ReadList(set_.Db(), *q);
        std::unique_ptr<OtherCopy> copy;
        ScPz1::BetweenTotalsAndLines() = [&] {
            copy = std::make_unique<OtherCopy>(path, c.sql);
            ASSERT_TRUE(TestSupport::WaitUntil([&] { return copy->CommittedOrWaiting(); }));
        };
        const ListRead during = ReadList(set_.Db(), *q);
        ScPz1::BetweenTotalsAndLines() = nullptr;
        ASSERT_TRUE(copy);
        EXPECT_EQ(during.ids, before.ids);
        EXPECT_EQ(during.totals.count, static_cast<int>(during.ids.size()));
        EXPECT_EQ(during.totals.debitCents, before.totals.debitCents);
        EXPECT_EQ(during.totals.creditCents, before.totals.creditCents);
        // The copy's write went in once the read was over, and the next read sees it whole.
        ASSERT_TRUE(copy->Committed());
        const ListRead after = ReadList(set_.Db(), *q);
        EXPECT_NE(after.ids, before.ids);
        EXPECT_EQ(after.totals.count, static_cast<int>(after.ids.size()));
    }
}

// Two statements of one moment that still count differently (here a line the reading connection
// writes itself in between) give the list and its totals from one pass.
TEST_F(ScPz1CoreTest, CountsThatDifferAreReadAgainInOnePass) {
    const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(Year2023(), "0");
    ASSERT_TRUE(q.has_value());
    ScPz1::BetweenTotalsAndLines() = [this] {
        set_.Exec(
            QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE, "
                           "dfJE) VALUES (2023, 8, 1, 20, 1, '新', '1001', 12.34, 0)"));
    };
    ScPz1::LineList list;
    QString error;
    const bool opened = list.Open(set_.Db(), *q, &error);
    ScPz1::BetweenTotalsAndLines() = nullptr;
    ASSERT_TRUE(opened) << error.toStdString();
    EXPECT_EQ(list.RecordCount(), 44);
    const ScPz1::Totals listed = SumOfFields(list), shown = ScPz1::Sum(list);
    EXPECT_EQ(shown.count, listed.count);
    EXPECT_EQ(shown.debitCents, listed.debitCents);
    EXPECT_EQ(shown.creditCents, listed.creditCents);
}

namespace {

enum class ShortStep { Open, OpenByText, Sort };

// The step of a shortage case on the shared set of a folder of its own (2023's 37 lines): whether
// it ends as it should, a read or sort refused with the message of too little memory (the list as
// it was), or with `done` the list read whole with the totals of its lines.
bool ShortageEndsAsItShould(ShortStep step, ScPz1::Shortages shortages, bool whole) {
    BookTest::AccountSetFolder set;
    ScPz1::Conditions conditions;
    conditions.year = QStringLiteral("2023");
    conditions.month1 = QStringLiteral("0");
    conditions.month2 = QStringLiteral("12");
    if (step == ShortStep::OpenByText) {
        conditions.zy = QStringLiteral("现金");
    }
    const std::optional<ScPz1::ListQuery> q = ScPz1::BuildListQuery(conditions, "0");
    ScPz1::LineList list;
    QString error;
    if (step != ShortStep::Sort) {
        ScPz1::InjectedShortages() = shortages;
    }
    bool done = list.Open(set.Db(), *q, &error);
    std::vector<qint64> shown;
    for (int r = 1; r <= list.RecordCount(); ++r) {
        shown.push_back(list.NumberAt(r));
    }
    if (step == ShortStep::Sort) {
        ScPz1::InjectedShortages() = shortages;
        done = done && list.SortBy(QStringLiteral("zy"), true, &error);
    }
    ScPz1::InjectedShortages() = {};
    std::vector<qint64> after;
    for (int r = 1; r <= list.RecordCount(); ++r) {
        after.push_back(list.NumberAt(r));
    }
    const ScPz1::Totals listed = SumOfFields(list);
    const ScPz1::Totals totals = ScPz1::Sum(list);
    std::fprintf(stderr, "%s: %d lines, %s\n", done ? "done" : "refused", list.RecordCount(),
                 qPrintable(error));
    if (whole) {
        return done && list.RecordCount() == 37 && totals == listed;
    }
    if (step == ShortStep::Sort) {
        return !done && error == ScPz1::NoMemoryText(true) && after == shown &&
               list.RecordCount() == 37 && list.SortBy(QStringLiteral("zy"), true, &error);
    }
    return !done && error == ScPz1::NoMemoryText(false) && list.RecordCount() == 0 &&
           totals.count == 0;
}

}  // namespace

// A read or a title click that meets a shortage of memory or of threads, each in a child process
// of its own: the list's memory refused while the totals are read on their thread beside (an
// exception passing that thread), a list narrowed by a text, no thread to be had for the totals
// (read after the lines instead), no memory on the totals' thread, and a title click without
// memory.  Each ends as a failed read with its message, or reads the list whole, and the program
// goes on: the child ends with code 0 where an exception leaving a thread, or passing one not
// joined, would end it through std::terminate.
TEST(ScPz1Shortage, AShortageOfMemoryOrThreadsIsAFailedReadAndTheProgramGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* label;
        ShortStep step;
        ScPz1::Shortages shortages;
        bool whole;  // read whole rather than refused
    } cases[] = {
        {"the list's memory refused, the totals read beside",
         ShortStep::Open,
         {true, false, false},
         false},
        {"the memory of a list narrowed by a text refused",
         ShortStep::OpenByText,
         {true, false, false},
         false},
        {"no thread for the totals", ShortStep::Open, {false, true, false}, true},
        {"no memory on the totals' thread", ShortStep::Open, {false, false, true}, false},
        {"a title click's memory refused", ShortStep::Sort, {true, false, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EXIT(std::exit(ShortageEndsAsItShould(c.step, c.shortages, c.whole) ? 0 : 1),
                    ::testing::ExitedWithCode(0), "");
    }
}

TEST(ScPz1Text, CentsAsTheShortestDecimalText) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0"},
        {5, "0.05"},
        {50, "0.5"},
        {100, "1"},
        {123456, "1234.56"},
        {-6, "-0.06"},
        {-12340, "-123.4"},
        {500000000000000LL, "5000000000000"},
        {999999999999999LL, "9999999999999.99"},
    };
    for (const auto& [cents, text] : cases) {
        EXPECT_EQ(ScPz1::CentsText(cents), QString::fromLatin1(text)) << cents;
    }
}

TEST(ScPz1Text, FieldsShowAsTheyAreStored) {
    EXPECT_EQ(ScPz1::FieldText(QVariant(1234.5)), QStringLiteral("1234.5"));
    EXPECT_EQ(ScPz1::FieldText(QVariant(7.1)), QStringLiteral("7.1"));
    EXPECT_EQ(ScPz1::FieldText(QVariant(0.0)), QStringLiteral("0"));
    EXPECT_EQ(ScPz1::FieldText(QVariant(12LL)), QStringLiteral("12"));
    EXPECT_EQ(ScPz1::FieldText(QVariant()), QString());
    EXPECT_EQ(ScPz1::FieldText(QVariant(QStringLiteral("提取现金"))), QStringLiteral("提取现金"));
}

TEST(ScPz1Sort, AClickSortsAscendingAndAgainDescending) {
    const struct {
        const char* label;
        ScPz1::Sort now;
        const char* clicked;
        ScPz1::Sort next;
    } cases[] = {
        {"unsorted", {}, "pzh", {QStringLiteral("pzh"), false}},
        {"ascending on it", {QStringLiteral("pzh"), false}, "pzh", {QStringLiteral("pzh"), true}},
        {"descending on it", {QStringLiteral("pzh"), true}, "pzh", {QStringLiteral("pzh"), false}},
        {"another column",
         {QStringLiteral("pzh"), false},
         "month",
         {QStringLiteral("month"), false}},
        {"any letter case",
         {QStringLiteral("kjkmMc"), false},
         "kjkmmc",
         {QStringLiteral("kjkmmc"), true}},
    };
    for (const auto& c : cases) {
        const ScPz1::Sort next = ScPz1::NextSort(c.now, QString::fromLatin1(c.clicked));
        EXPECT_EQ(next.field, c.next.field) << c.label;
        EXPECT_EQ(next.descending, c.next.descending) << c.label;
    }
}

TEST(ScPz1Colours, ByTheVoucherAndItsNumber) {
    const struct {
        const char* isAuto;
        qint64 pzh;
        ScPz1::Rgb colour;
    } cases[] = {
        {"是", 2, {175, 235, 235}}, {"是", 3, {224, 255, 255}}, {"否", 4, {255, 255, 255}},
        {"否", 5, {218, 248, 218}}, {"", 7, {218, 248, 218}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScPz1::LineColour(QString::fromUtf8(c.isAuto), c.pzh), c.colour)
            << c.isAuto << c.pzh;
    }
}

TEST_F(ScPz1CoreTest, JournalDetailsAndForeignTitles) {
    ScPz1::Conditions c = Year2023();
    c.month1 = c.month2 = QStringLiteral("4");
    std::unique_ptr<DbQuery> april = Open(c);
    auto line = [&april](int pzh, int xh) {
        EXPECT_TRUE(april->Locate([pzh, xh](const DbRecord& r) {
            return r.AsInt(QStringLiteral("pzh")) == pzh &&
                   r.AsInt(QStringLiteral("XhinPzh")) == xh;
        }));
        return april->Record();
    };
    EXPECT_EQ(
        ScPz1::JournalText(line(4, 1)),
        QStringLiteral("日记账信息：●对方单位：华东公司  ●票据名称：转账支票  ●票据号码：ZZ001"));
    EXPECT_EQ(ScPz1::JournalText(line(1, 2)),
              QStringLiteral("日记账信息：●对方单位：  ●票据名称：现金支票  ●票据号码：XJ001"));
    EXPECT_EQ(ScPz1::JournalText(line(4, 2)), QString());  // 应收账款
    // A quantity of a plain item keeps the quantity titles.
    EXPECT_FALSE(ScPz1::ShowsForeignFigures(line(3, 1)));
    c.month1 = c.month2 = QStringLiteral("6");
    std::unique_ptr<DbQuery> june = Open(c);
    ASSERT_TRUE(june->Locate([](const DbRecord& r) {
        return r.AsInt(QStringLiteral("pzh")) == 2 && r.AsInt(QStringLiteral("XhinPzh")) == 1;
    }));
    EXPECT_TRUE(ScPz1::ShowsForeignFigures(june->Record()));  // 1000 dollars at 7.1
    ASSERT_TRUE(june->Locate([](const DbRecord& r) {
        return r.AsInt(QStringLiteral("pzh")) == 2 && r.AsInt(QStringLiteral("XhinPzh")) == 2;
    }));
    EXPECT_FALSE(ScPz1::ShowsForeignFigures(june->Record()));  // no figures
    EXPECT_EQ(ScPz1::FigureTitles(true),
              (QStringList{"借方外币", "借方汇率", "贷方外币", "贷方汇率"}));
    EXPECT_EQ(ScPz1::FigureTitles(false),
              (QStringList{"借方数量", "借方单价", "贷方数量", "贷方单价"}));
}

TEST_F(ScPz1CoreTest, TheGridReadsEveryColumnFromTheList) {
    std::unique_ptr<DbQuery> list = Open(Year2023());
    ASSERT_EQ(ScPz1::Columns().size(), static_cast<size_t>(ScPz1::kColCount));
    for (const ScPz1::Column& c : ScPz1::Columns()) {
        EXPECT_TRUE(list->HasField(c.field)) << c.field.toStdString();
    }
    const std::shared_ptr<const BookRowSource> rows = ScPz1::RowSource(*list);
    ASSERT_EQ(rows->RowCount(), 43);
    QStringList first;
    for (int col = 0; col <= 12; ++col) {
        first << rows->Cell(0, col);
    }
    EXPECT_EQ(first.join(u'|'),
              QStringLiteral("2023|4|3|1|1|提取现金|1001|库存现金||1000|0|张三|李四"));
    EXPECT_EQ(rows->Cell(0, 24), QStringLiteral("否"));  // IsAuto1
    // After a sort the rows follow it.
    list->SortBy(QStringLiteral("jfje"), true);
    EXPECT_EQ(rows->Cell(0, ScPz1::kColJfje), QStringLiteral("40000"));
}

TEST_F(ScPz1CoreTest, ExportAndPrintHandOver) {
    std::unique_ptr<DbQuery> list = Open(Year2023());
    const DbGridData data = ScPz1::ExportData(*list, false, ScPz1::FigureTitles(true));
    ASSERT_EQ(data.columns.size(), static_cast<size_t>(ScPz1::kColCount));
    EXPECT_EQ(data.columns[9].caption, QStringLiteral("借方金额"));
    EXPECT_TRUE(data.columns[12].visible);
    EXPECT_FALSE(data.columns[13].visible);
    EXPECT_EQ(data.columns[13].caption, QStringLiteral("借方外币"));
    EXPECT_FALSE(data.columns[17].visible);
    EXPECT_EQ(data.records.size(), 43u);
    EXPECT_EQ(data.records[0][5], QStringLiteral("提取现金"));
    EXPECT_TRUE(ScPz1::ExportData(*list, true, ScPz1::FigureTitles(false)).columns[16].visible);
    EXPECT_EQ(ScPz1::ExportName(QStringLiteral("测试账套")),
              QStringLiteral("测试账套_凭证一览表.xls"));

    BookSetInfo set;
    set.dbFile = QStringLiteral("cw7.mdb");
    set.ztName = QStringLiteral("七号");
    set.dwmc = QStringLiteral("公司");
    ScPz1::Conditions c = Year2023();
    c.month1 = QStringLiteral("3");
    c.month2 = QStringLiteral("5");
    c.pzh2 = QStringLiteral("8");
    const VoucherPrintRequest print = ScPz1::PrintRequest(set, c);
    EXPECT_EQ(QStringList({print.dbName, print.ztName, print.dwmc, print.year, print.month,
                           print.pzh1, print.pzh2}),
              (QStringList{"cw7.mdb", "七号", "公司", "2023", "3", "", "8"}));
}

}  // namespace
