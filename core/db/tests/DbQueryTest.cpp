/*
 * Checks a cursor over the rows of one statement: moving through them, reading them typed,
 * filtering, sorting and searching, and writing single rows back. The fixture builds a new system
 * database for every test, and the tests open statements on it through the fixture's helper or
 * directly. A write goes through Edit or Append, then SetValue, then Post or Cancel; the changed
 * values stay pending in the query until Post. What a write did is mostly asked of the database by
 * a second query or a row count, so that a cursor showing its own pending values cannot pass for a
 * stored row.
 */
#include "core/db/DbQuery.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"

namespace {

// The tests count on these rows: three users, four summaries with ids 1 to 4 in this order, one
// account set. The three `mm` values are an empty text, a text and Null, so that empty and Null
// can be told apart.
const char kRows[] = R"SQL(
INSERT INTO urGL (bh, mc, mm, IsAdmin) VALUES ('1', '管理员', '', 1), ('2', '张会计', 'abc', 0),
  ('3', '李出纳', NULL, 0);
INSERT INTO zyGL (mc, py) VALUES ('提取现金', 'tqxj'), ('支付费用', 'zffy'), ('发放工资', 'ffgz'),
  ('收回货款', 'shhk');
INSERT INTO ztGL (mc, dbname, beginYear) VALUES ('甲公司', 'cw1.mdb', 2024);
)SQL";

class DbQueryTest : public ::testing::Test {
protected:
    // googletest makes a new fixture object for each test and calls this first, so rows changed by
    // one test do not reach the next.
    void SetUp() override {
        sys_ = folder_.MakeDb(QStringLiteral("cwSys.mdb"), DbSchema::DbKind::System,
                              QString::fromUtf8(kRows));
    }

    // A failed open is recorded but does not stop the test, since the ASSERT macros cannot be used
    // in a function that returns a value. The query is handed back in either case.
    std::unique_ptr<DbQuery> Open(const QString& sql, const QVariantList& params = {}) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, QStringLiteral("cwSys.mdb"), sql, params))
            << q->ErrorText().toStdString();
        return q;
    }

    // Gives the values in the order the cursor shows them, so the present filter and sort apply.
    // It leaves the cursor past the last row; a test that goes on with a row must move to it
    // first.
    QStringList Column(DbQuery& q, const QString& field) {
        QStringList values;
        for (q.First(); !q.Eof(); q.Next()) {
            values << q.AsString(field);
        }
        return values;
    }

    DbTest::DataFolder folder_;
    // What MakeDb returned, for calls made directly on a connection or a query; the helper
    // functions get the bare file name.
    QString sys_;
};

TEST_F(DbQueryTest, CursorWalksTheRowsAndKnowsItsEnds) {
    auto q = Open(QStringLiteral("select * from zyGL order by id"));
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_FALSE(q->Bof());
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->RecNo(), 1);
    // Stepping back from row 1 leaves the cursor before the rows: a field then reads as Null
    // instead of throwing.
    q->Prior();
    EXPECT_TRUE(q->Bof());
    EXPECT_TRUE(q->Value(QStringLiteral("mc")).isNull());
    q->Last();
    EXPECT_EQ(q->AsString(QStringLiteral("MC")), QStringLiteral("收回货款"));
    q->Next();
    EXPECT_TRUE(q->Eof());
    // Record numbers start at 1, so 0 stands for being on no row.
    EXPECT_EQ(q->RecNo(), 0);
    EXPECT_TRUE(q->MoveTo(2));
    EXPECT_EQ(q->AsString(QStringLiteral("py")), QStringLiteral("zffy"));
    // There are only 4 rows; a refused move leaves the cursor on row 2.
    EXPECT_FALSE(q->MoveTo(5));
    EXPECT_EQ(q->RecNo(), 2);
    // Reads row 3 while the cursor stands on row 2. Field names match in any letter case.
    EXPECT_EQ(q->ValueAt(3, q->FieldIndex(QStringLiteral("Py"))).toString(),
              QStringLiteral("ffgz"));

    auto empty = Open(QStringLiteral("select * from zyGL where 0"));
    // Without rows the cursor is at both ends at once.
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(empty->AsString(QStringLiteral("mc")), QString());
}

TEST_F(DbQueryTest, FieldsReadTypedAndUnknownFieldsThrow) {
    // The three constants add a real, a Null and a text holding digits, kinds of value to read
    // beside the table's own columns.
    auto q =
        Open(QStringLiteral("select bh, mc, mm, IsAdmin, 2.5 as half, null as nul, '12' as txt "
                            "from urGL where bh = ?"),
             {"1"});
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldNames(), (QStringList{"bh", "mc", "mm", "IsAdmin", "half", "nul", "txt"}));
    EXPECT_TRUE(q->AsBool(QStringLiteral("isadmin")));
    EXPECT_EQ(q->AsInt(QStringLiteral("ISADMIN")), 1);
    // A flag is stored as an integer and comes back as one; AsBool does the conversion.
    EXPECT_EQ(q->Value(QStringLiteral("IsAdmin")).typeId(), QMetaType::LongLong);
    EXPECT_DOUBLE_EQ(q->AsDouble(QStringLiteral("half")), 2.5);
    EXPECT_EQ(q->AsString(QStringLiteral("half")), QStringLiteral("2.5"));
    EXPECT_TRUE(q->IsNull(QStringLiteral("nul")));
    // Null reads as 0 and as false, so only IsNull tells it from a stored 0.
    EXPECT_EQ(q->AsInt(QStringLiteral("nul")), 0);
    EXPECT_FALSE(q->AsBool(QStringLiteral("nul")));
    EXPECT_EQ(q->AsInt(QStringLiteral("txt")), 12);
    EXPECT_FALSE(q->IsNull(QStringLiteral("mm")));  // an empty password is not a null one
    // A misspelt name throws rather than reading as Null, both on the query and on a record taken
    // from it.
    EXPECT_THROW(q->Value(QStringLiteral("nosuchfield")), std::out_of_range);
    EXPECT_THROW(q->Record().AsString(QStringLiteral("nosuchfield")), std::out_of_range);
}

TEST_F(DbQueryTest, FilterAndSortWorkOnTheRowsRead) {
    auto q = Open(QStringLiteral("select * from zyGL order by id"));
    q->SortBy(QStringLiteral("mc"));  // GBK order: 发 f, 收 s, 提 t, 支 z
    EXPECT_EQ(Column(*q, QStringLiteral("py")), (QStringList{"ffgz", "shhk", "tqxj", "zffy"}));
    // The new sort replaces the one by `mc`. Descending ids 4, 3, 2, 1 give shhk, ffgz, zffy,
    // tqxj.
    q->SortBy(QStringLiteral("id"), true);
    EXPECT_EQ(Column(*q, QStringLiteral("py")), (QStringList{"shhk", "ffgz", "zffy", "tqxj"}));
    // A predicate with a user's text in it: quotes and wildcards are just characters.
    const QString typed = QStringLiteral("f'%");
    // The predicate holds `typed` by reference, so it must not run once that variable is gone;
    // ClearFilter below drops it in time.
    q->SetFilter([&](const DbRecord& r) {
        return r.AsString(QStringLiteral("py")).contains(QStringLiteral("f")) &&
               !r.AsString(QStringLiteral("mc")).contains(typed);
    });
    EXPECT_EQ(q->RecordCount(), 2);
    // The sort by descending id still applies to the filtered rows: id 3 comes before id 2.
    EXPECT_EQ(Column(*q, QStringLiteral("py")), (QStringList{"ffgz", "zffy"}));
    q->ClearSort();
    // Clearing the sort brings back the statement's order, and the filter stays.
    EXPECT_EQ(Column(*q, QStringLiteral("py")), (QStringList{"zffy", "ffgz"}));
    q->ClearFilter();
    // The filter only hid rows; all four are back without reading the database again.
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_THROW(q->SortBy(QStringLiteral("nosuchfield")), std::out_of_range);
}

// A sort orders every kind of value as SQLite's ORDER BY does with the GBK collation: Null, then
// numbers by exact value (an integer beside a real near 2^53 and beyond 2^63), then texts, then
// blobs byte by byte; either way round, equal values keeping the statement's order.  The order
// is SQLite's own, asked of it for the same rows.
TEST_F(DbQueryTest, ASortOrdersEveryKindAsSqliteOrdersIt) {
    // `v` has no declared type, so SQLite converts nothing on insert: 1 and 1.0, or '123' and 123,
    // keep their own kinds.
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("CREATE TABLE awkward (id INTEGER PRIMARY KEY, v)")));
    // The integer 9007199254740993 is 2^53 + 1, which a double cannot hold. Compared as doubles it
    // would equal the 9007199254740992.0 beside it, and a sort that converted would leave the two
    // in the order of their ids.
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral(R"SQL(
INSERT INTO awkward (v) VALUES
  (x'41e4b8ad'), ('abc'), (NULL), (9223372036854775807), (9223372036854775808.0),
  (x''), (-9223372036854775808), (-9223372036854775808.0), (-9.3e18), (x'00'),
  (9007199254740993), (9007199254740992.0), (9007199254740992), (9007199254740993.5), ('ABC'),
  (x'41'), ('中'), (''), (x'ff'), (1), (1.0), (-0.0), (0), (0.5), ('123'), (123), (x'4100'),
  (NULL), ('张三'), (1e300), (-1e300), (x'41e4'), ('z'), (9223372036854775806), (-2.5)
)SQL")));
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        // Descending reverses the order of the values, ties still in the statement's order.
        const QString order = descending ? QStringLiteral(" desc") : QString();
        // `id` stays ascending in both directions, which puts equal values in the order of
        // insertion. The integer 1 has id 20 and the real 1.0 has id 21, so 20 comes first even
        // when descending.
        auto sqlite = Open(QStringLiteral("select id from awkward order by v collate gbk") + order +
                           QStringLiteral(", id"));
        auto q = Open(QStringLiteral("select id, v from awkward order by id"));
        q->SortBy(QStringLiteral("v"), descending);
        EXPECT_EQ(Column(*q, QStringLiteral("id")), Column(*sqlite, QStringLiteral("id")));
    }
}

TEST_F(DbQueryTest, LocateFindsRowsByValueOrPredicate) {
    // The rows found go from bh 3 to 2 to 1 and back to 3, so a search also reaches rows behind
    // the cursor.
    auto q = Open(QStringLiteral("select * from urGL"));
    EXPECT_TRUE(q->Locate(QStringLiteral("mc"), QStringLiteral("李出纳")));
    EXPECT_EQ(q->AsString(QStringLiteral("bh")), QStringLiteral("3"));
    EXPECT_FALSE(q->Locate(QStringLiteral("mc"), QStringLiteral("nobody")));
    EXPECT_EQ(q->AsString(QStringLiteral("bh")), QStringLiteral("3"));  // cursor unchanged
    // The first flag ignores letter case, the second accepts part of a value. With neither, the
    // whole text must match exactly, as the next search for ABC shows.
    EXPECT_TRUE(q->Locate(QStringLiteral("mm"), QStringLiteral("ABC"), {true, false}));
    EXPECT_EQ(q->AsString(QStringLiteral("bh")), QStringLiteral("2"));
    EXPECT_FALSE(q->Locate(QStringLiteral("mm"), QStringLiteral("ABC")));
    EXPECT_TRUE(q->Locate(QStringLiteral("mc"), QStringLiteral("张"), {false, true}));
    EXPECT_TRUE(q->Locate(QStringLiteral("IsAdmin"), 1));
    EXPECT_EQ(q->AsString(QStringLiteral("bh")), QStringLiteral("1"));
    // A null QVariant finds the Null of user 3, not the empty text of user 1.
    EXPECT_TRUE(q->Locate(QStringLiteral("mm"), QVariant()));
    EXPECT_EQ(q->AsString(QStringLiteral("bh")), QStringLiteral("3"));
}

TEST_F(DbQueryTest, EditAndPostWriteTheOneRow) {
    // urGL has no key of its own: the row is found by all the values read.
    auto q = Open(QStringLiteral("select * from urGL order by bh"));
    ASSERT_TRUE(q->CanModify());
    ASSERT_TRUE(q->Locate(QStringLiteral("bh"), QStringLiteral("2")));
    ASSERT_TRUE(q->Edit());
    q->SetValue(QStringLiteral("mm"),
                QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"));
    q->SetValue(QStringLiteral("IsAdmin"), true);
    EXPECT_EQ(q->AsString(QStringLiteral("mm")).left(9), QStringLiteral("$argon2id"));  // pending
    ASSERT_TRUE(q->Post()) << q->ErrorText().toStdString();
    // The value was set as a bool; after Post the query shows the integer the table holds.
    EXPECT_EQ(q->Value(QStringLiteral("IsAdmin")).toLongLong(), 1);  // read back as stored
    auto check =
        Open(QStringLiteral("select bh from urGL where IsAdmin = 1 and mm like '$argon2id%'"));
    EXPECT_EQ(Column(*check, QStringLiteral("bh")), (QStringList{"2"}));
    // Still three rows: the edit updated one and inserted none.
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from urGL")),
              3);
}

TEST_F(DbQueryTest, AppendReadsBackDefaultsAndTheNewKey) {
    auto q = Open(QStringLiteral("select * from ztGL"));
    ASSERT_TRUE(q->Append());
    q->SetValue(QStringLiteral("mc"), QStringLiteral("乙公司"));
    q->SetValue(QStringLiteral("dbname"), QStringLiteral("tmp.mdb"));
    ASSERT_TRUE(q->Post()) << q->ErrorText().toStdString();
    EXPECT_EQ(q->RecordCount(), 2);
    // After Post the cursor stands on the new row, so its id can be read at once.
    EXPECT_EQ(q->RecNo(), 2);
    const int id = q->AsInt(QStringLiteral("ID"));
    EXPECT_GT(id, 1);
    EXPECT_EQ(q->Value(QStringLiteral("pause")).toLongLong(), 0);  // the table's default
    // Then the row is edited by its new key, as account-set creation does.
    ASSERT_TRUE(q->Edit());
    // The name needs the id, which is known only after the insert; hence a passing name first and
    // a second Post. An id of 2 gives cw2.mdb.
    q->SetValue(QStringLiteral("dbname"), QStringLiteral("cw%1.mdb").arg(id));
    ASSERT_TRUE(q->Post()) << q->ErrorText().toStdString();
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwSys.mdb"),
                                QStringLiteral("select * from ztGL where dbname = ?"),
                                {QStringLiteral("cw%1.mdb").arg(id)}),
              1);
}

TEST_F(DbQueryTest, RefusedWriteLeavesTableAndRowsAsTheyWere) {
    auto q = Open(QStringLiteral("select * from ztGL"));
    // The unique index on the name refuses a second 甲公司 (in any letter case of a to z).
    ASSERT_TRUE(q->Append());
    q->SetValue(QStringLiteral("mc"), QStringLiteral("甲公司"));
    // A refusal by the database is an ordinary result, false with a text, and the row can be
    // corrected and posted again or cancelled.
    EXPECT_FALSE(q->Post());
    EXPECT_FALSE(q->ErrorText().isEmpty());
    EXPECT_EQ(q->CurrentState(), DbQuery::State::Insert);  // pending values kept
    q->Cancel();
    // Cancel drops the row that was never stored and leaves the cursor on the existing one, which
    // is edited next.
    EXPECT_EQ(q->RecordCount(), 1);
    // A Yes/No column takes only 0 and 1.
    ASSERT_TRUE(q->Edit());
    q->SetValue(QStringLiteral("pause"), -1);
    EXPECT_FALSE(q->Post());
    q->Cancel();
    EXPECT_EQ(q->AsInt(QStringLiteral("pause")), 0);
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from ztGL")),
              1);
    // Setting a value outside Edit or Append is a mistake in the calling code, so it throws
    // instead of returning false.
    EXPECT_THROW(q->SetValue(QStringLiteral("mc"), QStringLiteral("x")), std::logic_error);
}

TEST_F(DbQueryTest, RowChangedByAnotherProgramIsNotOverwritten) {
    // `mm` is read though only `mc` is edited: without a key, all the values read identify the
    // row, so a change to `mm` is noticed too.
    auto q = Open(QStringLiteral("select bh, mc, mm from urGL order by bh"));
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("update urGL set mm = 'new' where bh = '2'")));
    ASSERT_TRUE(q->Locate(QStringLiteral("bh"), QStringLiteral("2")));
    ASSERT_TRUE(q->Edit());
    q->SetValue(QStringLiteral("mc"), QStringLiteral("王会计"));
    // Post looks for the row with mm 'abc' as read, but it now holds 'new', so no row matches.
    EXPECT_FALSE(q->Post());
    EXPECT_TRUE(q->ErrorText().contains(QStringLiteral("不存在"))) << q->ErrorText().toStdString();
    auto check = Open(QStringLiteral("select mc from urGL where bh = '2'"));
    EXPECT_EQ(check->AsString(QStringLiteral("mc")), QStringLiteral("张会计"));
}

TEST_F(DbQueryTest, TwoIdenticalRowsAreNeverBothWritten) {
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("insert into urGL (bh, mc) values ('9', 'x'), ('9', 'x')")));
    auto q = Open(QStringLiteral("select bh, mc from urGL where bh = '9'"));
    ASSERT_EQ(q->RecordCount(), 2);
    ASSERT_TRUE(q->Edit());
    q->SetValue(QStringLiteral("mc"), QStringLiteral("y"));
    // Both rows match all the values read, so writing would change two rows instead of one.
    EXPECT_FALSE(q->Post());
    EXPECT_FALSE(q->Delete());  // still editing
    q->Cancel();
    // Now no edit is open; this refusal comes from the two matching rows.
    EXPECT_FALSE(q->Delete());
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwSys.mdb"),
                                QStringLiteral("select * from urGL where mc = 'x'")),
              2);
    // Naming the key makes the intent explicit; still more than one row matches.
    q->SetKeyFields({QStringLiteral("bh")});
    EXPECT_FALSE(q->Delete());
}

TEST_F(DbQueryTest, KeyFollowsTheQueryAsOpenNow) {
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("insert into urGL (bh, mc) values ('9', 'x'), ('9', 'y')")));
    // Cancel runs after Post because a refused Post leaves the edit open, which would get in the
    // way of the next step. The result is taken before it.
    auto rename = [](DbQuery& q, const char* mc) {
        EXPECT_TRUE(q.Edit());
        q.SetValue(QStringLiteral("mc"), QString::fromLatin1(mc));
        const bool ok = q.Post();
        q.Cancel();
        return ok;
    };
    // urGL has no key: the row is found by all its values, which tell the two rows apart.
    auto q = Open(QStringLiteral("select bh, mc from urGL where bh = '9' order by mc"));
    EXPECT_TRUE(rename(*q, "x1")) << q->ErrorText().toStdString();
    // Naming bh as the key after a write: it now matches both rows, and nothing is written.
    q->SetKeyFields({QStringLiteral("bh")});
    EXPECT_FALSE(rename(*q, "x2"));
    // The same variable opened on another table with its own key (zyGL's id, not column 0).
    ASSERT_TRUE(q->Open(sys_, QStringLiteral("select mc, id from zyGL order by id")));
    // The first row has id 1; the key is found although the statement reads it as its second
    // column.
    EXPECT_TRUE(rename(*q, "first")) << q->ErrorText().toStdString();
    // And back on urGL: the key of zyGL is not kept.
    ASSERT_TRUE(
        q->Open(sys_, QStringLiteral("select bh, mc from urGL where bh = '9' order by mc")));
    // Sorted by mc the rows are now x1 and y, so the last is the one not yet renamed.
    q->Last();
    EXPECT_TRUE(rename(*q, "y1")) << q->ErrorText().toStdString();
    // Finding both names also shows that the refused x2 changed neither row.
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwSys.mdb"),
                                QStringLiteral("select * from urGL where mc in ('x1', 'y1')")),
              2);
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwSys.mdb"),
                                QStringLiteral("select * from zyGL where mc = 'first' and id = 1")),
              1);
}

TEST_F(DbQueryTest, DeleteRemovesTheRowAndMovesOn) {
    auto q = Open(QStringLiteral("select * from zyGL order by id"));
    ASSERT_TRUE(q->MoveTo(2));
    ASSERT_TRUE(q->Delete()) << q->ErrorText().toStdString();
    EXPECT_EQ(q->RecordCount(), 3);
    // The row after the deleted one moves up to its place and becomes current.
    EXPECT_EQ(q->AsString(QStringLiteral("py")), QStringLiteral("ffgz"));
    q->Last();
    ASSERT_TRUE(q->Delete());
    // Nothing follows the deleted last row, so the cursor goes to the row that is last now.
    EXPECT_EQ(q->AsString(QStringLiteral("py")), QStringLiteral("ffgz"));
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from zyGL")),
              2);
}

TEST_F(DbQueryTest, OnlyQueriesOfOneTableCanBeEdited) {
    // An alias or a subquery on the same table keeps a query editable; an aggregate or a join does
    // not, since its rows are not rows of one table.
    const struct {
        const char* sql;
        bool editable;
    } cases[] = {
        {"select * from zyGL", true},
        {"select mc as name, py from zyGL where id in (select id from zyGL)", true},
        {"select count(*) as n from zyGL", false},
        {"select a.mc, b.mc from zyGL a join urGL b on 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto q = Open(QString::fromLatin1(c.sql));
        EXPECT_EQ(q->CanModify(), c.editable);
        // Edit itself refuses such a query, before any value can be set.
        EXPECT_EQ(q->Edit(), c.editable);
        q->Cancel();
    }
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("create view v as select * from zyGL")));
    auto view = Open(QStringLiteral("select * from v"));
    EXPECT_FALSE(view->CanModify());
    auto alias = Open(QStringLiteral("select mc as name, upper(py) as code from zyGL order by id"));
    // One column being an expression does not stop the edit; the refusal comes at Post, once that
    // column was given a value.
    ASSERT_TRUE(alias->Edit());
    alias->SetValue(QStringLiteral("code"), QStringLiteral("X"));
    EXPECT_FALSE(alias->Post());  // an expression column cannot be written
    alias->Cancel();
    ASSERT_TRUE(alias->Edit());
    // The alias leads back to the real column: the value is stored in `mc`.
    alias->SetValue(QStringLiteral("name"), QStringLiteral("取现"));
    ASSERT_TRUE(alias->Post()) << alias->ErrorText().toStdString();
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwSys.mdb"),
                                QStringLiteral("select * from zyGL where mc = '取现'")),
              1);
}

TEST_F(DbQueryTest, QueryOnAHeldConnectionSeesAndJoinsItsTransaction) {
    DbConnection conn;
    ASSERT_TRUE(conn.Open(sys_));
    {
        // The guard lives in this inner block, so its rollback is done before the counts below are
        // taken.
        DbTransaction tx(conn);
        ASSERT_TRUE(conn.Exec(QStringLiteral("delete from zyGL where py = ?"), {"tqxj"}));
        std::unique_ptr<DbQuery> q;
        ASSERT_TRUE(OpenQueryInConn(q, conn, QStringLiteral("select * from zyGL order by id")));
        // The delete is not committed, yet the query sees it because it runs on the same
        // connection.
        EXPECT_EQ(q->RecordCount(), 3);
        ASSERT_TRUE(q->Edit());
        q->SetValue(QStringLiteral("py"), QStringLiteral("changed"));
        ASSERT_TRUE(q->Post()) << q->ErrorText().toStdString();
        // no Commit: the guard rolls both back
    }
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwSys.mdb"), QStringLiteral("select * from zyGL")),
              4);
    EXPECT_EQ(GetSqlRecordCount(QStringLiteral("cwSys.mdb"),
                                QStringLiteral("select * from zyGL where py = 'changed'")),
              0);
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQueryInConn(q, conn, QStringLiteral("select * from zyGL")));
    conn.Close();
    // The rows already read outlive the connection, so an edit can begin; only Post needs the
    // database.
    ASSERT_TRUE(q->Edit());
    q->SetValue(QStringLiteral("py"), QStringLiteral("x"));
    EXPECT_FALSE(q->Post());  // its connection is gone
}

TEST_F(DbQueryTest, RequeryKeepsFilterAndSort) {
    auto q = Open(QStringLiteral("select * from zyGL"));
    q->SortBy(QStringLiteral("py"), true);
    q->SetFilter([](const DbRecord& r) {
        return r.AsString(QStringLiteral("py")) != QLatin1String("tqxj");
    });
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"),
                        QStringLiteral("insert into zyGL (mc, py) values ('x', 'aaaa')")));
    // Before this the query holds the rows of its first read. The new row then passes the filter
    // and takes its place in the descending sort, last after ffgz, while tqxj stays hidden.
    ASSERT_TRUE(q->Requery());
    EXPECT_EQ(Column(*q, QStringLiteral("py")), (QStringList{"zffy", "shhk", "ffgz", "aaaa"}));
}

}  // namespace
