// The rules of the opening balances: the classification and balance relation of the eight
// figures, the validity codes with their explanations, the save of one combination (one
// transaction: a failure half-way changes nothing) and the full check with its report, on the
// shared test account set (started April 2023, rule 4333).

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/balances/JcYe2Core.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFolders.h"

namespace {

// The bare file name: SetUp creates the database at SysDataDir + kDb, while ExecSql, OpenQuery,
// SaveYeEntry and RunYeCheck are handed the name alone. SysDataDir therefore has to be set before
// any of them runs.
const QString kDb = QStringLiteral("cw1.mdb");

// The texts stand in the order ncJE, jfjeLJ, dfjeLJ, JE, then ncSL, jfslLJ, dfslLJ, SL. A shorter
// list leaves the remaining figures at zero, so four texts describe an entry without quantities.
YeFigures Figures(const QStringList& texts) {
    return YeFiguresOfTexts(texts);
}

// The debit side must satisfy opening + debit - credit = balance, the credit side opening - debit
// + credit = balance. Amounts and quantities are judged separately, which gives the four values of
// YeRelation.
TEST(YeEntryDataTest, BalanceRelationBySideAndStart) {
    struct Case {
        QStringList texts;
        Fx side;
        bool january;
        YeRelation expected;
    };
    // With 1000, 300 and 100 the debit side needs 1000 + 300 - 100 = 1200 and the credit side 1000
    // - 300 + 100 = 800, so the same texts change their result with the side. In the rows with
    // eight texts the quantities need 10 + 3 - 1 = 12: a balance of 11 leaves AmountsOnly. The
    // last row holds because 100.004 is rounded to 100.00 before it is compared.
    const std::vector<Case> cases{
        {{"1000", "300", "100", "1200"}, Fx::Debit, false, YeRelation::Both},
        {{"1000", "300", "100", "800"},
         Fx::Debit,
         false,
         YeRelation::QuantitiesOnly},  // the quantities (all zero) still hold
        {{"1000", "300", "100", "800"}, Fx::Credit, false, YeRelation::Both},
        {{"1000", "300", "100", "1200"}, Fx::Credit, false, YeRelation::QuantitiesOnly},
        {{"1000", "300", "100", "1200", "10", "3", "1", "11"},
         Fx::Debit,
         false,
         YeRelation::AmountsOnly},
        {{"1000", "300", "100", "1199", "10", "3", "1", "12"},
         Fx::Debit,
         false,
         YeRelation::QuantitiesOnly},
        {{"0.1", "0.2", "", "0.3"}, Fx::Debit, false, YeRelation::Both},  // no binary remainder
        {{"1000", "300", "100", "5"},
         Fx::Debit,
         true,
         YeRelation::Both},  // a January start has no relation to test
        {{"100.004", "", "", "100"}, Fx::Debit, false, YeRelation::Both},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YeBalanceRelation(Figures(c.texts), c.side, c.january), c.expected)
            << c.texts.join(',').toStdString() << " side " << ToCode(c.side);
    }
}

// The class is taken from the rounded figures, so a text can be filled in and still count as zero.
TEST(YeEntryDataTest, ClassificationCountsNonNumbersAsZero) {
    EXPECT_EQ(YeClassify(Figures({"", "0", "0.00", "abc", "", "", "", ""})),
              YeFigureClass::AllZero);
    // The fifth text is the first quantity; at 4 decimals 0.00001 becomes 0.0000.
    EXPECT_EQ(YeClassify(Figures({"", "", "", "", "0.00001"})),
              YeFigureClass::AllZero);  // below 4 decimals
    EXPECT_EQ(YeClassify(Figures({"", "", "", "", "", "", "", "2"})),
              YeFigureClass::QuantitiesOnly);
    // 0.004 rounds to 0.00 as an amount, so the 5 in the balance alone decides the class.
    EXPECT_EQ(YeClassify(Figures({"0.004", "", "", "5"})), YeFigureClass::AmountsOnly);
    EXPECT_EQ(YeClassify(Figures({"5", "", "", "", "1"})), YeFigureClass::Both);
}

// The item list of an account holds the kind its attribute uses; the paired attributes share one
// kind, and only the quantity attributes fill the second column.
TEST(YeEntryDataTest, AnAttributesItemKindAndQuantityColumn) {
    // One attribute with the item kind expected for it (-1 for no items) and whether the attribute
    // itself asks for quantities.
    struct Case {
        int kjsx;
        int bh;
        bool quantities;
    };
    // 1 and 2 share kind 1, 3 and 4 kind 3, 13 and 14 kind 13. Attribute 2 is still false for
    // quantities: only 4 and 14 of the listed values ask for the second column by themselves, and
    // for kind 1 the flag of the item decides, as the cases for code 7 below show. The unknown
    // attribute -1 falls back to no items.
    const Case cases[] = {
        {0, -1, false}, {1, 1, false},   {2, 1, false},  {3, 3, false},
        {4, 3, true},   {5, 5, false},   {6, 6, false},  {7, 7, false},
        {8, -1, false}, {13, 13, false}, {14, 13, true}, {-1, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YeItemBhOfAttribute(c.kjsx), c.bh) << "attribute " << c.kjsx;
        EXPECT_EQ(HasQuantity(c.kjsx), c.quantities) << "attribute " << c.kjsx;
    }
}

// CheckYeTexts returns the 0-based position of the first text it refuses, or -1 when it accepts
// them all. Each refusal also gives a message that names the caption at that position.
TEST(YeEntryDataTest, TextsThatAreNoNumbersAreRefusedWithTheirMessage) {
    MessageRecorder recorder;
    const QStringList captions{"年初余额", "月初借方累计", "月初贷方累计", "月初余额",
                               "q1",       "q2",           "q3",           "q4"};
    // Empty and blank texts pass as no figure, and a negative amount is allowed. The list may be
    // shorter than the captions.
    EXPECT_EQ(CheckYeTexts({"12.5", "", " ", "-3"}, captions), -1);
    EXPECT_EQ(recorder.Count(), 0);
    // A thousands separator makes the text no number, so position 1 is returned and its caption
    // must appear in the message.
    EXPECT_EQ(CheckYeTexts({"12.5", "1,000"}, captions), 1);
    EXPECT_TRUE(recorder.LastText().contains(QStringLiteral("月初借方累计")));
    EXPECT_EQ(CheckYeTexts({"1.005"}, captions), 0);  // three decimals on an amount
    // Position 4 is the first quantity: it may have four decimals, and 1.00005 has five.
    EXPECT_EQ(CheckYeTexts({"1", "", "", "", "1.00005"}, captions), 4);
}

// YeValidityCode returns one code even when several rules are broken, so the order of its tests
// matters. Some cases break two rules on purpose to fix which one is reported.
TEST(YeValidityTest, CodesInTheirOrder) {
    // Builds a selection from the defaults with an account selected, then applies the change of
    // the case. A case thus lists just the fields that matter to it.
    auto sel = [](auto&& change) {
        YeSelection s;
        s.accountSelected = true;
        change(s);
        return s;
    };
    struct Case {
        YeSelection s;
        int code;
    };
    // The untouched selection has no account and gives -1, meaning there is nothing to judge; 0
    // means a valid combination.
    const std::vector<Case> cases{
        {YeSelection{}, -1},
        {sel([](YeSelection& s) { s.classification = YeFigureClass::AmountsOnly; }), 0},
        {sel([](YeSelection& s) {
             // An account that is no leaf and also has item nodes would qualify for code 2 as
             // well; code 1 has to win.
             s.accountIllegal = true;
             s.itemTreeHasNodes = true;
         }),
         1},
        {sel([](YeSelection& s) { s.itemTreeHasNodes = true; }), 2},
        {sel([](YeSelection& s) { s.attribute = 1; }), 3},
        {sel([](YeSelection& s) {
             // An item of the wrong kind is reported as 4 even though its flag is set too.
             s.attribute = 1;
             s.itemTreeHasNodes = true;
             s.itemSelected = true;
             s.itemIllegal = true;
             s.currentFlag = 1;
         }),
         4},
        {sel([](YeSelection& s) {
             // The item is flagged now but its row was stored without the flag: the two differ,
             // which is code 5.
             s.attribute = 1;
             s.itemTreeHasNodes = true;
             s.itemSelected = true;
             s.currentFlag = 1;
             s.storedFlag = 0;
         }),
         5},
        {sel([](YeSelection& s) {
             // The account keeps its balances on items, yet figures stand at the account with no
             // item selected.
             s.attribute = 5;
             s.itemTreeHasNodes = true;
             s.classification = YeFigureClass::AmountsOnly;
         }),
         6},
        {sel([](YeSelection& s) {
             // Attribute 4 demands quantities, so amounts alone are incomplete.
             s.attribute = 4;
             s.itemTreeHasNodes = true;
             s.itemSelected = true;
             s.classification = YeFigureClass::AmountsOnly;
         }),
         7},
        {sel([](YeSelection& s) {
             // The attribute asks for no quantities here, but the flag of the item does. Both
             // flags are 1, so code 5 does not apply and the empty second column gives 7.
             s.attribute = 1;
             s.itemTreeHasNodes = true;
             s.itemSelected = true;
             s.currentFlag = 1;
             s.storedFlag = 1;
             s.classification = YeFigureClass::AmountsOnly;
         }),
         7},
        {sel([](YeSelection& s) { s.classification = YeFigureClass::Both; }), 8},
        {sel([](YeSelection& s) {
             // Attribute 3 has the same item kind as 4 but takes no quantities, so any quantity is
             // one too many.
             s.attribute = 3;
             s.itemTreeHasNodes = true;
             s.itemSelected = true;
             s.classification = YeFigureClass::QuantitiesOnly;
         }),
         8},
        {sel([](YeSelection& s) {
             // Attribute 14 with both columns filled is the complete form of an entry with
             // quantities.
             s.attribute = 14;
             s.itemTreeHasNodes = true;
             s.itemSelected = true;
             s.classification = YeFigureClass::Both;
         }),
         0},
        {sel([](YeSelection& s) {
             // The balance relation comes last: everything else about this selection is in order.
             s.classification = YeFigureClass::AmountsOnly;
             s.relation = YeRelation::QuantitiesOnly;
         }),
         9},
        {sel([](YeSelection& s) {
             // The relation is looked at even when the class is AllZero. The two fields are set by
             // hand, so they need not be a pair that real figures would give.
             s.classification = YeFigureClass::AllZero;
             s.relation = YeRelation::Neither;
         }),
         9},
    };
    // The index goes into the failure text because several cases expect the same code.
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(YeValidityCode(cases[i].s), cases[i].code) << "case " << i;
    }
}

// A block is a list of lines that starts and ends with an empty one, hence the newline at both
// ends of the joined text. The number after the code and the final flag choose between the long
// and short form and between the wording for an account and for an item, as far as a code has such
// variants.
TEST(YeValidityTest, BlocksAndTheirShortenedForms) {
    const QStringList b01 = YeValidityBlock(1, 0, false);
    EXPECT_EQ(b01.join('\n'),
              QStringLiteral("\n●非法(01)\n  该会计科目非末级科目。\n\n●产生原因\n"
                             "  可能是你先输入了该会计科目的初始余额，\n"
                             "  然后又在[会计科目与辅助科目设置]中增加了该会计科目的下级科目。\n\n"
                             "●处理方法\n  将上面的数据全部清空或全部输入0，再保存，就会清除掉。\n"
                             "  ( 可能需要重新选择账套才会从列表中消失 )\n"));
    // Code 1 reads the same in both forms: the cause is needed to understand how the row came
    // about.
    EXPECT_EQ(YeValidityBlock(1, 1, false), b01);
    EXPECT_EQ(
        YeValidityBlock(6, 1, false).join('\n'),
        QStringLiteral("\n●非法(06)\n  该会计科目要求辅助核算，所以在会计科目处不能有数据。\n\n"
                       "●处理方法\n  选择会计科目，还要选择辅助科目，然后再输入数据；\n"));
    EXPECT_EQ(YeValidityBlock(8, 0, false).join('\n'),
              QStringLiteral(
                  "\n●非法(08)\n  该会计科目不能有数量或外币数据。\n\n●产生原因\n\n"
                  "●处理方法\n  将上面的右边一列的数据全部清空或全部输入0，再保存，就会清除掉。\n"
                  "  ( 可能需要重新选择辅助科目才不会再提示错误。)\n"));
    EXPECT_EQ(
        YeValidityBlock(8, 1, true).join('\n'),
        QStringLiteral(
            "\n●非法(08)\n  该辅助科目没有要求数量或外币核算，却有数量或外币数据。\n\n"
            "●处理方法\n  将上面的右边一列的数据全部清空或全部输入0，再保存，就会清除掉。\n"));
    const QStringList b09 = YeValidityBlock(9, 0, false);
    // In the long form code 9 has no description under its title, so the heading of the causes
    // follows after one blank line.
    EXPECT_EQ(b09.mid(0, 4), (QStringList{QString(), QStringLiteral("●非法(09)"), QString(),
                                          QStringLiteral("●产生原因")}));
    EXPECT_EQ(YeValidityBlock(7, 1, true).last(2),
              (QStringList{QStringLiteral("  将上面的数量或外币数据补充完整再保存。"), QString()}));
}

// Gives each test its own scratch folder with a fresh fixture database, so rows, triggers and
// deletions of one test cannot reach the next.
class YeDbTest : public ::testing::Test {
protected:
    // The process state is reset before SysDataDir is assigned, so that the reset cannot undo the
    // assignment. If the database cannot be made, the fatal assertion keeps the test body from
    // running.
    void SetUp() override {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(SysDataDir + kDb, &error))
            << error.toStdString();
    }
    void TearDown() override {
        // Idle pooled connections are dropped while the folder still exists; dir_ removes it
        // afterwards, when the fixture object is destroyed.
        DbDetail::DropIdle();
        ResetProcessState();
    }
    // The fatal assertion leaves just this helper: the calling test goes on after a failed
    // statement and is reported as failed.
    void Exec(const QString& sql, const QVariantList& params = {}) {
        QString error;
        ASSERT_TRUE(ExecSql(kDb, sql, params, &error)) << error.toStdString();
    }
    // Returns one string for each result row, its fields joined with "|". A fatal assertion is not
    // possible in a function that returns a value, hence EXPECT_TRUE.
    QStringList Rows(const QString& sql) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, kDb, sql)) << q->ErrorText().toStdString();
        return TestSupport::JoinedRows(*q);
    }
    // Replaces the 2023 rows by `rows` of (kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, dfjeLJ, JE,
    // ncSL).
    void SetRows(const std::vector<QVariantList>& rows) {
        // Only the 2023 rows go; the carry-over rows of 2024 stay and must not influence the check
        // of 2023.
        Exec(QStringLiteral("delete from yeGL where year = 2023"));
        // The nine values are bound by position, so their order must match the column list. Month
        // 4 and the last three quantities are fixed, which means a row with ncSL other than 0 has
        // quantities that do not balance.
        for (const QVariantList& r : rows) {
            Exec(QStringLiteral("insert into yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, "
                                "jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) values "
                                "(2023, 4, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)"),
                 r);
        }
    }
    // RunYeCheck returns true when the check could be carried out, also when it found a fault. The
    // finding itself is in outcome.faulty and outcome.message.
    YeCheckOutcome Check() {
        YeCheckOutcome outcome;
        QString error;
        EXPECT_TRUE(RunYeCheck(kDb, 2023, &outcome, &error)) << error.toStdString();
        return outcome;
    }

    TestSupport::ScratchDir dir_;
};

// Follows one combination through insert, update, removal of a duplicate and deletion, each step
// building on the row the step before left.
TEST_F(YeDbTest, SaveWritesOneRowAndAnAllZeroSaveDeletesIt) {
    // Year, month, account, item, attribute and flag, in this order; the query below reads the
    // last two back as kjsx 1 and fzsx 0.
    YeRowKey key{2023, 4, QStringLiteral("1122"), 11, 1, 0};
    QString error;
    ASSERT_TRUE(SaveYeEntry(kDb, key, Figures({"500.126", "", "", "500.13"}), false, &error));
    // 500.126 arrives as 500.13: the amounts are rounded before they are stored.
    EXPECT_EQ(
        Rows("select month, kjsx, fzsx, ncJE, JE from yeGL where kjdm = '1122' and fzdm1 = 11"),
        QStringList{"4|1|0|500.13|500.13"});
    ASSERT_TRUE(SaveYeEntry(kDb, key, Figures({"600", "", "", "600"}), false, &error));
    EXPECT_EQ(Rows("select ncJE from yeGL where kjdm = '1122' and fzdm1 = 11"), QStringList{"600"});
    // A duplicate row of the same combination would count twice: the save keeps one.
    Exec(
        "insert into yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, JE) values "
        "(2023, 4, '1122', 11, 1, 0, 1, 1)");
    ASSERT_TRUE(SaveYeEntry(kDb, key, Figures({"700", "", "", "700"}), false, &error));
    // One row with 700 shows both that the kept row was updated and that the other one, with 1, is
    // gone.
    EXPECT_EQ(Rows("select ncJE from yeGL where kjdm = '1122' and fzdm1 = 11"), QStringList{"700"});
    // One zero and seven empty texts make the entry all zero, so the row is removed instead of
    // being stored with zeros.
    ASSERT_TRUE(SaveYeEntry(kDb, key, Figures({"0", "", "", ""}), false, &error));
    EXPECT_TRUE(Rows("select * from yeGL where kjdm = '1122' and fzdm1 = 11").isEmpty());
    // The 2024 carry-over rows are never touched.
    EXPECT_EQ(Rows("select count(*) from yeGL where year = 2024 and kjdm = '1122'"),
              QStringList{"2"});
}

// With a start in January nothing can have moved before the first month, so the opening of the
// year is also the balance.
TEST_F(YeDbTest, AJanuaryStartStoresTheYearOpeningAsBalance) {
    YeRowKey key{2023, 1, QStringLiteral("1001"), 0, 0, 0};
    QString error;
    // The 300, 100 and 5 are passed in but must be ignored: 0 and 0 are stored as movements and
    // 1000 as balance. In the same way the quantities 1, 1 and 9 give way to 0, 0 and 2.
    ASSERT_TRUE(SaveYeEntry(kDb, key, Figures({"1000", "300", "100", "5", "2", "1", "1", "9"}),
                            true, &error));
    EXPECT_EQ(Rows("select month, ncJE, jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL from yeGL "
                   "where year = 2023 and kjdm = '1001'"),
              QStringList{"1|1000|0|0|1000|2|0|0|2"});
}

// The duplicate makes the save do more than one statement, so a rollback that misses a part would
// show.
TEST_F(YeDbTest, AFailedSaveChangesNothing) {
    const QStringList before = Rows("select * from yeGL order by ID");
    Exec(
        "insert into yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, JE) values "
        "(2023, 4, '1122', 1, 1, 0, 1, 1)");
    const QStringList withDuplicate = Rows("select * from yeGL order by ID");
    // Aborts any update of yeGL with a text that can be recognised in the error the save hands
    // back.
    Exec(
        "CREATE TRIGGER injected BEFORE UPDATE ON yeGL BEGIN SELECT RAISE(ABORT, 'injected'); END");
    YeRowKey key{2023, 4, QStringLiteral("1122"), 1, 1, 0};
    QString error;
    EXPECT_FALSE(SaveYeEntry(kDb, key, Figures({"1", "", "", "1"}), false, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("injected")));
    // Whole rows are compared, duplicate included: had its deletion survived the failed update, a
    // row would be missing here.
    EXPECT_EQ(Rows("select * from yeGL order by ID"), withDuplicate);
    // Guards the comparison above: the duplicate really was inserted.
    EXPECT_NE(before, withDuplicate);
}

// 1001 counts on the debit side and 4001 on the credit side, both with 5000000. The amount is
// large enough to show that it is printed in full digits, without an exponent.
TEST_F(YeDbTest, CheckReportsATrialBalanceThatHolds) {
    SetRows({{"1001", 0, 0, 0, 5000000, 0, 0, 5000000, 0},
             {"4001", 0, 0, 0, 5000000, 0, 0, 5000000, 0}});
    const YeCheckOutcome out = Check();
    EXPECT_FALSE(out.faulty);
    EXPECT_EQ(
        out.message,
        QStringLiteral("一、正常余额方向为借方的科目：\n　　年初余    额 =5000000\n"
                       "　　月初借方累计 =0\n　　月初贷方累计 =0\n　　月初余    额 =5000000\n\n"
                       "　　满足[ 年初余额 + 月初借方累计 - 月初贷方累计 = 月初余额 ]\n\n"
                       "二、正常余额方向为贷方的科目：\n　　年初余    额 =5000000\n"
                       "　　月初借方累计 =0\n　　月初贷方累计 =0\n　　月初余    额 =5000000\n\n"
                       "　　满足[ 年初余额 - 月初借方累计 + 月初贷方累计 = 月初余额 ]\n\n"
                       "三、两类科目的金额关系【★★★ 正确 ★★★】！\n\n"
                       "注：本处检测的是全部科目的借方合计与贷方合计是否相等，\n"
                       "    该数字与资产负债表的合计数不一定相等；\n"
                       "    因为资产负债表是借贷方混合计算，如：累计折旧从固定资产中扣减。"));
}

TEST_F(YeDbTest, CheckRoundsToCentsAndGivesTheDifferences) {
    // 100.004 counts as 100.00, so the two sides agree to the cent.
    SetRows({{"1001", 0, 0, 0, 100.004, 0, 0, 100.00, 0}, {"4001", 0, 0, 0, 100, 0, 0, 100, 0}});
    EXPECT_TRUE(Check().message.contains(QStringLiteral("【★★★ 正确 ★★★】")));
    // The worked example of the instructions: 420 against 415.
    SetRows({{"1001", 0, 0, 0, 400, 0, 0, 400, 0},
             {"1122", 1, 1, 0, 20, 0, 0, 20, 0},
             {"4001", 0, 0, 0, 415, 0, 0, 415, 0}});
    // The debit side has 400 + 20 = 420, the credit side 415, difference 5. Sides that disagree
    // are a result of the check and no fault in a row, so faulty stays false.
    const YeCheckOutcome out = Check();
    EXPECT_FALSE(out.faulty);
    EXPECT_TRUE(out.message.contains(
        QStringLiteral("三、两类科目的金额关系【★★★ 错误 ★★★】！信息如下：\n\n"
                       "    借方科目年初余额 － 贷方科目年初余额 ＝ 5\n"
                       "    借方科目月初余额 － 贷方科目月初余额 ＝ 5\n\n注：")));
    // Only debit-side rows: the credit group shows zeros and is satisfied.
    SetRows({{"1001", 0, 0, 0, 1000, 300, 100, 1200, 0}});
    // 1000 + 300 - 100 = 1200 satisfies the debit side, and the empty credit side satisfies 0 - 0
    // + 0 = 0. The differences are then the full 1000 and 1200.
    const QString debitOnly = Check().message;
    EXPECT_EQ(debitOnly.count(QStringLiteral("不满足")), 0);
    EXPECT_TRUE(debitOnly.contains(
        QStringLiteral("二、正常余额方向为贷方的科目：\n　　年初余    额 =0\n　　月初借方累计 =0\n"
                       "　　月初贷方累计 =0\n　　月初余    额 =0\n\n　　满足")));
    EXPECT_TRUE(debitOnly.contains(
        QStringLiteral("＝ 1000\n    借方科目月初余额 － 贷方科目月初余额 ＝ 1200\n")));
}

TEST_F(YeDbTest, CheckRepairsAttributePairsSilentlyAndStopsAtTheFirstFault) {
    // 1002001 has attribute 2 now; its row was saved with 1.  1122 item 3 flag 1 (stored) vs 0.
    SetRows({{"1002001", 0, 1, 0, 10, 0, 0, 10, 0},
             {"1122", 2, 1, 0, 5, 0, 0, 5, 0},
             {"4001", 0, 0, 0, 15, 0, 0, 15, 0}});
    const YeCheckOutcome ok = Check();
    EXPECT_FALSE(ok.faulty);
    // The stored attribute was brought from 1 to 2, within the pair that shares one item kind,
    // without a word in the outcome.
    EXPECT_EQ(Rows("select kjsx from yeGL where year = 2023 and kjdm = '1002001'"),
              QStringList{"2"});

    // The rows to store and the beginning of the message they must lead to.
    struct Case {
        std::vector<QVariantList> rows;
        QString start;
    };
    // The amounts of cases a to d balance (1 + 0 - 0 = 1), so none of them can be mistaken for e
    // or f. Case d also has a quantity of 3 with a balance of 0, and must still be reported as d.
    // Cases e and f carry the balance of the opposite side: 800 for a debit account that needs
    // 1200, 1200 for a credit account that needs 800.
    const std::vector<Case> cases{
        {{{"1002", 0, 0, 0, 1, 0, 0, 1, 0}},
         QStringLiteral("非法(a)：\n\n会计代码为[1002]"
                        "的科目非法\n\n不是末级科目！\n\n请点击左列该科目查看说明。")},
        {{{"1001", 0, 5, 0, 1, 0, 0, 1, 0}},
         QStringLiteral("非法(b)：\n\n1001_库存现金\n\n已经输入了初始余额，又更改了其核算属性！")},
        {{{"1122", 4, 1, 0, 1, 0, 0, 1, 0}},
         QStringLiteral(
             "非法(c)：\n\n辅助科目  中行美元账户\n\n已经输入了初始余额，又更改了其外币属性！")},
        {{{"1122", 1, 1, 0, 1, 0, 0, 1, 3}},
         QStringLiteral(
             "非法(d)：\n\n1122_应收账款\n\n华东公司\n\n没有要求数量或外币核算，却有相关数据！")},
        {{{"1001", 0, 0, 0, 1000, 300, 100, 800, 0}},
         QStringLiteral("非法(e)：\n\n1001_库存现金\n\n\n\n金额数据不满足借贷余关系！")},
        {{{"4001", 0, 0, 0, 1000, 300, 100, 1200, 0}},
         QStringLiteral("非法(f)：\n\n4001_实收资本")},
    };
    for (const Case& c : cases) {
        SetRows(c.rows);
        const YeCheckOutcome out = Check();
        EXPECT_TRUE(out.faulty);
        // Just the beginning is compared, since explanations may follow the part that names the
        // fault.
        EXPECT_TRUE(out.message.startsWith(c.start)) << out.message.toStdString();
    }
    // Without a single row for the year there is nothing to add up, and the check answers with its
    // text for an empty table.
    Exec("delete from yeGL where year = 2023");
    EXPECT_EQ(Check().message, YeEmptyText());
}

// Two rows need a repair here: 1002001 from 1 to 2 and 1122 from 2 to 1.
TEST_F(YeDbTest, AFailedRepairChangesNothing) {
    SetRows({{"1002001", 0, 1, 0, 10, 0, 0, 10, 0},
             {"1122", 1, 2, 0, 10, 0, 0, 10, 0},
             {"4001", 0, 0, 0, 20, 0, 0, 20, 0}});
    const QStringList before = Rows("select * from yeGL order by ID");
    // The trigger lets the update of 1002001 through and stops that of 1122, so a repair already
    // made can be present when the failure comes.
    Exec(
        "CREATE TRIGGER injected BEFORE UPDATE ON yeGL WHEN NEW.kjdm = '1122' "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    YeCheckOutcome outcome;
    QString error;
    EXPECT_FALSE(RunYeCheck(kDb, 2023, &outcome, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("injected")));
    // 1002001 has to show its old attribute again: the repairs belong together and are undone
    // together.
    EXPECT_EQ(Rows("select * from yeGL order by ID"), before);
}

}  // namespace
