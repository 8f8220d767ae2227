// The full check of the opening balances (全面检测) at its edges: which stored attributes are
// repaired silently, which quantities are allowed, an item that is gone, the relation the credit
// group must satisfy, the trial balance of the balances at the start month, and how far the
// repairs reach when a row fails.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/balances/JcYe2Core.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFolders.h"

namespace {

// A row of account `kjdm` with the amounts (year opening, debit and credit movements, balance).
YeCheckRow Row(qint64 id, const QString& kjdm, int kjsx, double nc, double jf, double df,
               double yc) {
    // The item code, the item flag and the quantities are not set here and keep the defaults of
    // YeCheckRow; tests that need them fill them in afterwards.
    YeCheckRow row;
    row.id = id;
    row.kjdm = kjdm;
    row.kjsx = kjsx;
    row.f.nc = nc;
    row.f.jf = jf;
    row.f.df = df;
    row.f.yc = yc;
    return row;
}

// Closes the trial-balance message, which is compared in full, so every line break and space in it
// counts.
const QString kNote = QStringLiteral(
    "\n\n注：本处检测的是全部科目的借方合计与贷方合计是否相等，\n"
    "    该数字与资产负债表的合计数不一定相等；\n"
    "    因为资产负债表是借贷方混合计算，如：累计折旧从固定资产中扣减。");

TEST(YeCheckRulesTest, StoredAttributesOfOnePairAreRepairedAndOthersRefused) {
    // The attributes form the pairs 1/2, 3/4 and 13/14. A change inside a pair is repaired, one
    // that leaves it is refused: 1 to 2 passes, 1 to 3 does not. 0 has no partner here, so 0 to 14
    // is refused in both directions.
    const struct {
        int stored;
        int current;
        bool repaired;  // else refused with message (b)
    } cases[] = {
        {1, 2, true},   {2, 1, true},   {3, 4, true},   {4, 3, true},
        {13, 14, true}, {14, 13, true}, {1, 3, false},  {13, 4, false},
        {0, 14, false}, {14, 0, false}, {2, 13, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " -> " + std::to_string(c.current));
        const std::vector<YeCheckAccount> accounts{
            {QStringLiteral("1601"), QStringLiteral("固定资产"), 0, c.current}};
        // The amounts satisfy the balance relation (100 + 0 - 0 = 100), so only the attribute can
        // cause a fault. The id 7 must come back in the repair, since repairs are pairs of row id
        // and new attribute.
        const YeCheckOutcome out =
            CheckYeRows({Row(7, QStringLiteral("1601"), c.stored, 100, 0, 0, 100)}, accounts, {});
        EXPECT_EQ(out.faulty, !c.repaired);
        if (c.repaired) {
            EXPECT_EQ(out.repairs, (std::vector<std::pair<qint64, int>>{{7, c.current}}));
        } else {
            EXPECT_TRUE(out.repairs.empty());
            EXPECT_TRUE(out.message.startsWith(QStringLiteral(
                "非法(b)：\n\n1601_固定资产\n\n已经输入了初始余额，又更改了其核算属性！")))
                << out.message.toStdString();
        }
    }
}

TEST(YeCheckRulesTest, QuantitiesOnlyOnQuantityAccountsAndForeignItems) {
    const QString refusal = QStringLiteral(
        "非法(d)：\n\n1122_应收账款\n\n华东公司\n\n没有要求数量或外币核算，却有相关数据！\n\n"
        "请点击左列该科目、辅助科目查看说明。");
    // Attributes 1, 3 and 13 refuse a quantity in whichever column is tried, while 4 and 14 accept
    // it. An item flagged as foreign lifts the ban even on attribute 1.
    const struct {
        const char* label;
        int sx;        // the account's attribute
        int itemFlag;  // the item's foreign-currency flag
        int column;    // the quantity given: 0 ncSL, 1 jfslLJ, 2 dfslLJ, 3 SL
        bool allowed;
    } cases[] = {
        {"year opening quantity", 1, 0, 0, false},
        {"debit movement quantity", 1, 0, 1, false},
        {"credit movement quantity", 1, 0, 2, false},
        {"start-month quantity", 1, 0, 3, false},
        {"goods without quantities (实物)", 3, 0, 3, false},
        {"accumulated depreciation", 13, 0, 0, false},
        {"goods with quantities (实物加数量)", 4, 0, 0, true},
        {"fixed-asset cost", 14, 0, 3, true},
        {"fixed-asset cost, year opening", 14, 0, 0, true},
        {"an item in a foreign currency", 1, 1, 0, true},
        {"an item in a foreign currency, start month", 1, 1, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The row stores the same attribute as the account, and below the same flag as the item,
        // so messages (b) and (c) cannot arise and the quantity alone decides.
        YeCheckRow row = Row(1, QStringLiteral("1122"), c.sx, 100, 0, 0, 100);
        row.fzdm1 = 1;
        row.fzsx = c.itemFlag;
        // Maps the column number of the case to a field of this row; the order must match the
        // numbering given in the table. The pointers refer to the local row, so the 2 has to be
        // written before the row is copied into the call.
        double* quantities[] = {&row.f.nc2, &row.f.jf2, &row.f.df2, &row.f.yc2};
        *quantities[c.column] = 2;
        const YeCheckOutcome out =
            CheckYeRows({row}, {{QStringLiteral("1122"), QStringLiteral("应收账款"), 0, c.sx}},
                        {{1, QStringLiteral("华东公司"), c.itemFlag}});
        // The allowed cases set one quantity and leave the other three alone, for instance 2 at
        // the year opening and none at the start month. They still pass, so quantities are not
        // held to the relation that binds the amounts.
        EXPECT_EQ(out.faulty, !c.allowed) << out.message.toStdString();
        if (!c.allowed) {
            EXPECT_EQ(out.message, refusal);
        }
    }
}

TEST(YeCheckRulesTest, AnItemThatIsGoneCountsAsNotForeign) {
    const std::vector<YeCheckAccount> accounts{
        {QStringLiteral("1122"), QStringLiteral("应收账款"), 0, 1}};
    YeCheckRow row = Row(1, QStringLiteral("1122"), 1, 100, 0, 0, 100);
    row.fzdm1 = 99;  // no such item
    row.fzsx = 1;
    // With an empty item list, item 99 is not found and counts as flag 0. The stored flag 1 then
    // looks like a changed currency attribute and gives message (c), in which the place of the
    // item's name stays blank.
    const YeCheckOutcome foreign = CheckYeRows({row}, accounts, {});
    EXPECT_TRUE(foreign.faulty);
    EXPECT_EQ(foreign.message,
              QStringLiteral("非法(c)：\n\n辅助科目  \n\n已经输入了初始余额，又更改了其外币属性！"
                             "\n\n请点击左列该科目查看说明。"));
    // A stored flag of 0 agrees with the missing item, so the absence alone is no fault.
    row.fzsx = 0;
    EXPECT_FALSE(CheckYeRows({row}, accounts, {}).faulty);
}

TEST(YeCheckRulesTest, TheCreditGroupsRelationAndTheTrialBalanceOfTheStartMonth) {
    // The year openings agree (1000 each); the balances at the start month do not: the cash
    // account rose by 200, the capital by 100.
    const std::vector<YeCheckAccount> accounts{
        {QStringLiteral("1001"), QStringLiteral("库存现金"), 0, 0},
        {QStringLiteral("4001"), QStringLiteral("实收资本"), 1, 0}};
    // Each group satisfies its own relation: 1000 + 200 - 0 = 1200 on the debit side and 1000 - 0
    // + 100 = 1100 on the credit side, where the signs of the movements are reversed.
    const YeCheckOutcome out = CheckYeRows({Row(1, QStringLiteral("1001"), 0, 1000, 200, 0, 1200),
                                            Row(2, QStringLiteral("4001"), 0, 1000, 0, 100, 1100)},
                                           accounts, {});
    // A trial balance that does not agree is reported in the message only; faulty stays false.
    EXPECT_FALSE(out.faulty);
    // The year openings differ by 1000 - 1000 = 0, the start-month balances by 1200 - 1100 = 100.
    // The second difference alone is enough to mark section three as wrong.
    EXPECT_EQ(
        out.message,
        QStringLiteral("一、正常余额方向为借方的科目：\n　　年初余    额 =1000\n"
                       "　　月初借方累计 =200\n　　月初贷方累计 =0\n　　月初余    额 =1200\n\n"
                       "　　满足[ 年初余额 + 月初借方累计 - 月初贷方累计 = 月初余额 ]\n\n"
                       "二、正常余额方向为贷方的科目：\n　　年初余    额 =1000\n"
                       "　　月初借方累计 =0\n　　月初贷方累计 =100\n　　月初余    额 =1100\n\n"
                       "　　满足[ 年初余额 - 月初借方累计 + 月初贷方累计 = 月初余额 ]\n\n"
                       "三、两类科目的金额关系【★★★ 错误 ★★★】！信息如下：\n\n"
                       "    借方科目年初余额 － 贷方科目年初余额 ＝ 0\n"
                       "    借方科目月初余额 － 贷方科目月初余额 ＝ 100") +
            kNote);
}

// Runs the check against a real account set on disk, to see what is written back. Googletest
// builds a new fixture object for each test, so each one starts with its own directory and
// database.
class YeCheckRepairTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString error;
        // A fatal failure here makes googletest skip the test body, but TearDown still runs.
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(SysDataDir + kDb, &error))
            << error.toStdString();
    }
    void TearDown() override {
        // TearDown runs before the member dir_ is destroyed, so idle connections are dropped while
        // the database directory still exists.
        DbDetail::DropIdle();
        ResetProcessState();
    }
    // Returns one text per result row with its columns joined by a bar, such as "1002001|2".
    QStringList Rows(const QString& sql) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, kDb, sql)) << q->ErrorText().toStdString();
        return TestSupport::JoinedRows(*q);
    }

    const QString kDb = QStringLiteral("cw1.mdb");
    TestSupport::ScratchDir dir_;
};

TEST_F(YeCheckRepairTest, RowsBeforeTheFaultAreRepairedAndRowsAfterItAreNot) {
    // In code order: 1002001 (attribute 2, stored 1: repaired), 1122 with a quantity (message
    // (d)), 1601 (attribute 14, stored 13: after the fault, left alone).
    QString error;
    // Clears the year first, so that the three rows below are the only ones the check of 2023
    // meets.
    ASSERT_TRUE(ExecSql(kDb, QStringLiteral("DELETE FROM yeGL WHERE year = 2023"), {}, &error));
    // The amounts of every row agree (10 = 10, 5 = 5, no movements), leaving the stored attributes
    // and the quantity 3 on 1122 as the only things to find.
    ASSERT_TRUE(ExecSql(kDb,
                        QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, "
                                       "ncJE, jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) VALUES "
                                       "(2023, 4, '1002001', 0, 1, 0, 10, 0, 0, 10, 0, 0, 0, 0), "
                                       "(2023, 4, '1122', 1, 1, 0, 5, 0, 0, 5, 3, 0, 0, 0), "
                                       "(2023, 4, '1601', 8, 13, 0, 5, 0, 0, 5, 1, 0, 0, 1)"),
                        {}, &error))
        << error.toStdString();
    YeCheckOutcome outcome;
    // The return value says whether the check could run; a fault in the balances is reported
    // through outcome, so true and faulty occur together here.
    ASSERT_TRUE(RunYeCheck(kDb, 2023, &outcome, &error)) << error.toStdString();
    EXPECT_TRUE(outcome.faulty);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("非法(d)：\n\n1122_应收账款")))
        << outcome.message.toStdString();
    // The fault neither undoes the earlier repair of 1002001 from 1 to 2 nor lets the check go on.
    // The change from 13 to 14 on 1601 lies within a repairable pair, so 13 remains only because
    // that row was never reached.
    EXPECT_EQ(Rows(QStringLiteral("select kjdm, kjsx from yeGL where year = 2023 order by kjdm")),
              (QStringList{QStringLiteral("1002001|2"), QStringLiteral("1122|1"),
                           QStringLiteral("1601|13")}));
}

}  // namespace
