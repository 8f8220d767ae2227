/*
 * Checks the functions that read and mend the chart of accounts, on a small account set built row
 * by row. Refreshes work on an opened chart query and write the leaf flag mj to the database,
 * where the tests read it back through a separate query. The lookups take a mode that chooses the
 * code itself, its parent or its whole subtree. Because the refreshes judge by the opened rows, a
 * test that changes kjkmGL with SQL does so before it opens the chart. The last test covers the
 * short codes made from names.
 */
#include "accountsets/chart/KjkmChart.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/sets/NameCodes.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/TestFolders.h"

namespace {

// An account set whose chart holds 1002 with one bank below it, a leaf 1001 and a first-level
// 6602 with two expense accounts; the bank and one expense account carry data.
class KjkmChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        DbConnection conn;
        ASSERT_TRUE(conn.OpenOrCreate(SysDataDir + kDb));
        QString error;
        ASSERT_TRUE(DbSchema::CreateTables(conn, DbSchema::DbKind::AccountSet, &error))
            << error.toStdString();
        // The flags of 6602 and 6602001 are stored contrary to their codes, which is what the
        // refresh tests mend. One used account has a voucher line and the other a balance, so each
        // of the two tables is covered by itself.
        ASSERT_TRUE(conn.ExecScript(
            QStringLiteral(
                "INSERT INTO kjkmGL (dm, mc, jc, mj) VALUES ('1001', '库存现金', 1, 1);"
                "INSERT INTO kjkmGL (dm, mc, jc, mj) VALUES ('1002', '银行存款', 1, 0);"
                "INSERT INTO kjkmGL (dm, mc, jc, mj) VALUES ('1002001', '工行', 2, 1);"
                "INSERT INTO kjkmGL (dm, mc, jc, mj) VALUES ('6602', '管理费用', 1, 1);"
                "INSERT INTO kjkmGL (dm, mc, jc, mj) VALUES ('6602001', '工资', 2, 0);"
                "INSERT INTO kjkmGL (dm, mc, jc, mj) VALUES ('6602002', '折旧', 2, 1);"
                "INSERT INTO pzGL (year, month, pzh, kjdm, jfJE) VALUES (2024, 1, 1, '1002001', 5);"
                "INSERT INTO yeGL (year, month, kjdm, JE) VALUES (2024, 1, '6602002', 7);"),
            &error))
            << error.toStdString();
    }
    // The chart query is closed first, so that its connection can be idle when DropIdle runs.
    void TearDown() override {
        chart_.reset();
        DbDetail::DropIdle();
        ResetProcessState();
    }
    void OpenChart() {
        ASSERT_TRUE(OpenQuery(chart_, kDb, QStringLiteral("select * from kjkmGL order by dm")));
    }
    // Opens its own query, so it sees what was written to the database and not what chart_ holds
    // in memory.
    bool StoredLeaf(const char* dm) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, kDb, QStringLiteral("select mj from kjkmGL where dm = ?"),
                              {QString::fromLatin1(dm)}));
        return q->AsBool(QStringLiteral("mj"));
    }

    const QString kDb = QStringLiteral("cw1.mdb");
    // The digits are the lengths of the levels: 4, 3, 3 and 3, so full codes have 4, 7, 10 or 13
    // digits.
    const KjgsRule rule_ = ParseKjgs(QStringLiteral("4333"));
    TestSupport::ScratchDir dir_;
    std::unique_ptr<DbQuery> chart_;
};

TEST_F(KjkmChartTest, RefreshSetsTheLeafFlagFromTheLongerCodes) {
    OpenChart();
    ASSERT_TRUE(chart_->MoveTo(2));
    // 6602 has children but is stored as a leaf; 6602001 has none but is stored as a parent.
    EXPECT_TRUE(RefreshKjkmMj(*chart_, QStringLiteral("6602")));
    EXPECT_TRUE(RefreshKjkmMj(*chart_, QStringLiteral("6602001")));
    EXPECT_FALSE(StoredLeaf("6602"));
    EXPECT_TRUE(StoredLeaf("6602001"));
    EXPECT_EQ(chart_->RecNo(), 2) << "the current row stays";
    // A code outside the chart changes nothing.
    EXPECT_TRUE(RefreshKjkmMj(*chart_, QStringLiteral("9999")));
}

TEST_F(KjkmChartTest, RefreshAfterTheOnlyChildIsDeletedMakesTheParentALeafAgain) {
    // Deleted before the chart is opened, so the refresh finds no longer code under 1002 and turns
    // its flag from 0 to 1.
    ASSERT_TRUE(ExecSql(kDb, QStringLiteral("DELETE FROM kjkmGL WHERE dm = '1002001'")));
    OpenChart();
    EXPECT_TRUE(RefreshKjkmMj(*chart_, QStringLiteral("1002")));
    EXPECT_TRUE(StoredLeaf("1002"));
}

TEST_F(KjkmChartTest, TreeRefreshMendsTheWholeFirstLevelAccount) {
    OpenChart();
    // The flag of 6602002 is right already. The refresh goes up to its first-level code 6602 and
    // mends every account from there down.
    EXPECT_TRUE(RefreshKjkmMjTree(*chart_, rule_, QStringLiteral("6602002")));
    EXPECT_FALSE(StoredLeaf("6602"));
    EXPECT_TRUE(StoredLeaf("6602001"));
    EXPECT_TRUE(StoredLeaf("6602002"));
    EXPECT_TRUE(StoredLeaf("1001"));
}

TEST_F(KjkmChartTest, CodeAndParentInTheChart) {
    OpenChart();
    // Mode 0 looks for the code itself and mode 1 for its parent: 1002002 is missing, but its
    // parent 1002 is there, while 1003001 has no parent in the chart.
    EXPECT_TRUE(KjdmExistsInChart(*chart_, rule_, QStringLiteral("1002001"), 0));
    EXPECT_FALSE(KjdmExistsInChart(*chart_, rule_, QStringLiteral("1002002"), 0));
    EXPECT_TRUE(KjdmExistsInChart(*chart_, rule_, QStringLiteral("1002002"), 1));
    EXPECT_FALSE(KjdmExistsInChart(*chart_, rule_, QStringLiteral("1003001"), 1));
}

TEST_F(KjkmChartTest, UsedByVouchersOrBalances) {
    // Mode 0 looks at the code itself, mode 1 at its parent and mode -2 at the code with
    // everything below it.
    const struct {
        const char* code;
        int mode;
        bool used;
    } cases[] = {
        {"1002001", 0, true},  // a voucher line
        {"6602002", 0, true},  // an opening balance
        {"1002", 0, false},    // its child has the voucher, not the account itself
        {"1002", -2, true},    // the account or any code below it
        {"6602", -2, true},      {"1001", -2, false},
        {"1002002", 1, false},    // the parent 1002 carries nothing itself
        {"1002001001", 1, true},  // the parent 1002001 does
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KjdmUsed(kDb, rule_, QString::fromLatin1(c.code), c.mode), c.used)
            << c.code << " mode " << c.mode;
    }
}

TEST_F(KjkmChartTest, CodeOrBelowMatchesBeginningsAsTheCodeColumnsCompare) {
    ASSERT_TRUE(ExecSql(kDb, QStringLiteral("INSERT INTO yeGL (year, month, kjdm, JE) VALUES "
                                            "(2024, 1, 'Ab1', 1), (2024, 1, '9@z', 1), "
                                            "(2024, 1, '9[', 1), (2024, 1, '8\u00e9', 1)")));
    // Mode -2 compares characters, not levels: 10020 is no full code under 4333 but is the
    // beginning of 1002001, so it counts as used. 66020021 is longer than the stored 6602002 and
    // does not.
    const struct {
        const char* code;
        bool used;
    } cases[] = {
        {"10020", true},
        {"100201", false},
        {"1003", false},
        {"6602002", true},
        {"66020021", false},
        // kjdm compares capitals as small letters, in the range as in "kjdm = ?"
        {"aB", true},
        {"AB1", true},
        {"ab2", false},
        // '[' sorts just after the capitals, which count as small letters
        {"9@", true},
        {"9@Z", true},
        {"9@y", false},
        {"9[", true},
        {"9A", false},
        // letters beyond ASCII keep their case
        {"8\u00e9", true},
        {"8\u00c9", false},
        // no code at all: every code is below it
        {"", true},
    };
    // fromUtf8, because two of the codes hold a letter beyond ASCII, which takes two bytes in the
    // literal.
    for (const auto& c : cases) {
        EXPECT_EQ(KjdmUsed(kDb, rule_, QString::fromUtf8(c.code), -2), c.used) << c.code;
    }
}

TEST_F(KjkmChartTest, UnreadableDatabaseCountsAsUsed) {
    QString error;
    // A failed read answers "used", so a caller that changes only unused accounts stops; the error
    // text tells this apart from a real use.
    EXPECT_TRUE(KjdmUsed(QStringLiteral("cw404.mdb"), rule_, QStringLiteral("1001"), 0, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Account codes end after 6 letters and set codes after 8, whatever the length of the name. Latin
// letters become small and digits stay: 银行A1号户 gives yha1hh. The character 行 gives h in names that
// begin with 银行 and x in 工商银行.
TEST(NameCodes, AccountNamesAndSetNames) {
    EXPECT_EQ(KjkmPyCode(QStringLiteral("银行存款")), QStringLiteral("yhck"));
    EXPECT_EQ(KjkmPyCode(QStringLiteral("银行A1号户")), QStringLiteral("yha1hh"));
    EXPECT_EQ(KjkmPyCode(QStringLiteral("应收账款")), QStringLiteral("yszk"));
    EXPECT_EQ(KjkmWbCode(QStringLiteral("应收账款")), QStringLiteral("ynmf"));
    EXPECT_EQ(KjkmPyCode(QStringLiteral("管理费用明细科目")), QStringLiteral("glfymx"));
    EXPECT_EQ(KjkmPyCode(QStringLiteral("工商银行")), QStringLiteral("gsyx"));
    EXPECT_EQ(ZtPyCode(QStringLiteral("中国工商银行北京分行")), QStringLiteral("zggsyxbj"));
    EXPECT_EQ(ZtWbCode(QStringLiteral("中国工商银行北京分行")), QStringLiteral("klauqtuy"));
}

}  // namespace
