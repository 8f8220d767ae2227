/*
 * Runs the operator table and the login functions against a small cwSys.mdb and reads the results
 * back from the file with a separate query. Each test starts from three operators, changes them
 * through OperatorTable or CompleteLogin, then compares the stored columns. The row numbers passed
 * to the table are positions in the order last opened, so the same operator can sit at another
 * index in another test. CompleteLogin leaves the operator in the CurUser globals, and the recheck
 * functions work from those, so a login has to come before a recheck.
 */
#include "core/app/OperatorTable.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "core/app/PasswordHash.h"
#include "core/base/MyPubStatus.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/DbTestHelpers.h"

namespace {

// The shipped operator and two more, one with a plain password of an earlier version.
const char kOperators[] = R"SQL(
INSERT INTO urGL (bh, mc, mm, IsAdmin, qx) VALUES ('1', '管理员', '', 1, NULL);
INSERT INTO urGL (bh, mc, mm, IsAdmin, qx) VALUES ('b', '张三', 'abc', 0, '0101');
INSERT INTO urGL (bh, mc, mm, IsAdmin, qx) VALUES ('a', '李四', 'xyz', 0, '');
)SQL";

// GoogleTest builds a new fixture object for each test, so a row changed or dropped by one test is
// back for the next.
class OperatorTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.MakeDb(QStringLiteral("cwSys.mdb"), DbSchema::DbKind::System,
                       QString::fromUtf8(kOperators));
    }
    // Reads one column of the operator with this bh by its own query, so a change held only in an
    // OperatorTable would not show here. EXPECT is used because ASSERT cannot return from a
    // function with a result.
    QString Stored(const QString& column, const QString& bh) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, QStringLiteral("cwSys.mdb"),
                              QStringLiteral("select * from urGL where bh = ?"), {bh}));
        // The marker keeps an absent row apart from an empty or NULL column, which both read as an
        // empty string. Anything but exactly one row gives it.
        return q->RecordCount() == 1 ? q->AsString(column) : QStringLiteral("<missing>");
    }

    DbTest::DataFolder folder_;
};

TEST_F(OperatorTableTest, ReadsTheOperatorsInTheOrderAsked) {
    OperatorTable table;
    ASSERT_TRUE(table.Open());
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Rows()[0].mc, QStringLiteral("管理员"));
    EXPECT_TRUE(table.Rows()[0].isAdmin);
    EXPECT_EQ(table.Rows()[0].qx, QString());  // NULL reads as empty: every right
    EXPECT_EQ(table.Rows()[1].qx, QStringLiteral("0101"));
    // Opening the same object again replaces its rows: the inserted order 1, b, a becomes 1, a, b.
    ASSERT_TRUE(table.Open(QStringLiteral("bh")));
    EXPECT_EQ(table.Rows()[0].bh, QStringLiteral("1"));
    EXPECT_EQ(table.Rows()[1].bh, QStringLiteral("a"));
    ASSERT_TRUE(table.Open(QStringLiteral("mc")));  // GBK order follows pinyin: 管 李 张
    EXPECT_EQ(table.Rows()[0].mc, QStringLiteral("管理员"));
    EXPECT_EQ(table.Rows()[1].mc, QStringLiteral("李四"));
    EXPECT_EQ(table.Rows()[2].mc, QStringLiteral("张三"));
}

TEST_F(OperatorTableTest, AnUnreadableTableIsAnErrorNotAnEmptyTable) {
    ASSERT_TRUE(ExecSql(QStringLiteral("cwSys.mdb"), QStringLiteral("drop table urGL")));
    OperatorTable table;
    QString error;
    EXPECT_FALSE(table.Open(QString(), &error));
    // A failed open leaves the table closed, so a caller can tell it from a table that holds no
    // operators.
    EXPECT_FALSE(table.IsOpen());
    EXPECT_FALSE(error.isEmpty());

    // The second way to fail: here the folder itself does not exist, while above the database was
    // there without its table.
    SysDataDir = folder_.Root() + QStringLiteral("nowhere/");
    OperatorTable missing;
    EXPECT_FALSE(missing.Open(QString(), &error));
}

TEST_F(OperatorTableTest, LoginReplacesAPlainPasswordByItsHash) {
    OperatorTable table;
    ASSERT_TRUE(table.Open());
    // Row 1 is operator b, whose plain value is abc. The typed text loses its blanks and capitals
    // before it is compared, so " ABC " passes.
    ASSERT_TRUE(CompleteLogin(table, 1, QStringLiteral(" ABC ")));
    EXPECT_EQ(CurUserMc, QStringLiteral("张三"));
    EXPECT_EQ(CurUserBh, QStringLiteral("b"));
    EXPECT_FALSE(CurUserIsAdmin);
    EXPECT_EQ(CurUserQx, QStringLiteral("0101"));
    // The login itself rewrote mm: the file now holds a hash that still accepts abc.
    const QString stored = Stored(QStringLiteral("mm"), QStringLiteral("b"));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(PasswordMatches(stored, QStringLiteral("abc")));
    EXPECT_FALSE(PasswordMatches(stored, QStringLiteral("abd")));

    // The shipped operator's empty password becomes the hash of the empty password.
    ASSERT_TRUE(CompleteLogin(table, 0, QString()));
    const QString shipped = Stored(QStringLiteral("mm"), QStringLiteral("1"));
    EXPECT_TRUE(IsPasswordHash(shipped));
    EXPECT_TRUE(PasswordMatches(shipped, QString()));

    // A stored hash stays as it is at the next login.
    ASSERT_TRUE(table.Open());
    // The table was opened again so that row 1 carries the hash and not the old plain value.
    ASSERT_TRUE(CompleteLogin(table, 1, QStringLiteral("abc")));
    // Each hashing takes a fresh salt, so identical text shows that the login did not hash the
    // password again.
    EXPECT_EQ(Stored(QStringLiteral("mm"), QStringLiteral("b")), stored);
}

TEST_F(OperatorTableTest, ReCheckUsesTheStoredHashAndTheFirstTenCharacters) {
    OperatorTable table;
    ASSERT_TRUE(table.Open());
    ASSERT_TRUE(table.SetPassword(2, QStringLiteral("0123456789")));
    // Row 2 is operator a. This login sets CurUserBh, by which the rechecks below find their
    // operator.
    ASSERT_TRUE(CompleteLogin(table, 2, QStringLiteral("0123456789")));
    EXPECT_TRUE(RecheckLoginPassword(QStringLiteral("0123456789")));
    EXPECT_TRUE(RecheckLoginPassword(QStringLiteral("0123456789abc")));  // only the first 10 count
    // Nine of the ten characters are not enough: the cut shortens a long answer but does not
    // accept a mere beginning.
    EXPECT_FALSE(RecheckLoginPassword(QStringLiteral("012345678")));
    // The whole answer: capitals pass, characters beyond the password do not.
    ASSERT_TRUE(table.SetPassword(2, QStringLiteral("pw")));
    // There was no new login after SetPassword, so the recheck has to use the password stored now,
    // not the one typed at login.
    EXPECT_TRUE(RecheckWholeLoginPassword(QStringLiteral("PW")));
    EXPECT_FALSE(RecheckWholeLoginPassword(QStringLiteral("pwx")));
    EXPECT_TRUE(RecheckLoginPassword(QStringLiteral("PW")));
    CurUserBh.clear();
    EXPECT_FALSE(RecheckLoginPassword(QStringLiteral("0123456789")));
    // The password is right, yet with CurUserBh empty there is no operator to check it against, so
    // the answer is no.
    EXPECT_FALSE(RecheckWholeLoginPassword(QStringLiteral("pw")));
}

TEST_F(OperatorTableTest, ChangesAreWrittenAtOnce) {
    OperatorTable table;
    ASSERT_TRUE(table.Open(QStringLiteral("bh")));
    ASSERT_TRUE(
        table.Add(QStringLiteral("c"), QStringLiteral("王五"), false, QStringLiteral("pw")));
    EXPECT_TRUE(
        PasswordMatches(Stored(QStringLiteral("mm"), QStringLiteral("c")), QStringLiteral("PW")));
    EXPECT_EQ(Stored(QStringLiteral("qx"), QStringLiteral("c")), QString());
    // In bh order the rows are 1, a, b, so index 1 is operator a. The new bh aa still sorts
    // between 1 and b, which leaves b at index 2 for the steps below.
    ASSERT_TRUE(table.Change(1, QStringLiteral("aa"), QStringLiteral("李四四"), true));
    EXPECT_EQ(Stored(QStringLiteral("mc"), QStringLiteral("aa")), QStringLiteral("李四四"));
    EXPECT_EQ(Stored(QStringLiteral("IsAdmin"), QStringLiteral("aa")), QStringLiteral("1"));
    // 62 + 58 gives 120 characters, and all of them must come back uncut.
    const QString qx = QString(62, u'1') + QString(58, u'1');
    ASSERT_TRUE(table.SetRights(2, qx));
    EXPECT_EQ(Stored(QStringLiteral("qx"), QStringLiteral("b")), qx);
    // The row in memory has to follow the file, without another Open.
    EXPECT_EQ(table.Rows()[2].qx, qx);
    ASSERT_TRUE(table.Remove(2));
    EXPECT_EQ(Stored(QStringLiteral("mc"), QStringLiteral("b")), QStringLiteral("<missing>"));
    OperatorTable again;
    ASSERT_TRUE(again.Open(QStringLiteral("bh")));
    // Three rows at the start, one added and one removed: 1, aa and c remain.
    EXPECT_EQ(again.Count(), 3);
}

}  // namespace
