// The account editor's saves, the attribute change of a used account and the deletions of
// accounts and items, on the shared test account set (rule 4333): each case checks the rows of
// kjkmGL, pzGL, yeGL and fzkmGL afterwards, and a failure injected half-way (a trigger that
// raises) must leave every table as it was.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/chart/KjkmDelete.h"
#include "accountsets/chart/KjkmEditCore.h"
#include "accountsets/chart/KjkmSxChange.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbFailure.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFolders.h"

namespace {

// Fixture for the saves and deletions. ctx_ carries what a save needs: the database file, the code
// rule and the opened chart. Changes are judged by the stored rows, and questions are answered
// through recorder_ or through the hooks.
class KjkmEditCoreTest : public ::testing::Test {
protected:
    // The program path is set after the reset and before the first save, so that a failure finds
    // its log in the scratch folder. OpenChart comes last because it needs the finished account
    // set.
    void SetUp() override {
        ResetProcessState();
        SetProgramFilePath(dir_.Path(QStringLiteral("Tavrix")));  // the failure log goes there
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(SysDataDir + kDb, &error))
            << error.toStdString();
        ctx_.dbFile = kDb;
        ctx_.rule = ParseKjgs(QStringLiteral("4333"));
        OpenChart();
    }
    // Closes the chart query before the idle connections are dropped. ctx_.chart points nowhere
    // valid after this and is not used again.
    void TearDown() override {
        chart_.reset();
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
    }
    // ctx_.chart is a bare pointer to the query owned by chart_, so each new query must be entered
    // there again.
    void OpenChart() {
        ASSERT_TRUE(OpenQuery(chart_, kDb, QStringLiteral("select * from kjkmGL order by dm")));
        ctx_.chart = chart_.get();
    }
    // Leaves the opened chart as it was. That is enough for pzGL, yeGL and fzkmGL; after a change
    // to kjkmGL that a save must see, use ExecAndReopen.
    void Exec(const QString& sql) {
        QString error;
        ASSERT_TRUE(ExecSql(kDb, sql, {}, &error)) << error.toStdString();
    }
    void ExecAndReopen(const QString& sql) {
        Exec(sql);
        OpenChart();
    }
    // The rows of `sql`, each as its values joined by "|".
    QStringList Rows(const QString& sql, const QVariantList& params = {}) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, kDb, sql, params)) << q->ErrorText().toStdString();
        return TestSupport::JoinedRows(*q);
    }
    int Count(const QString& sql, const QVariantList& params = {}) {
        return GetSqlRecordCount(kDb, sql, params);
    }
    // Every row of the four tables a change may touch.
    QStringList Snapshot() {
        // The tables come in a fixed order and are sorted by their first column, so that two
        // snapshots of unchanged data compare equal as plain lists.
        QStringList all;
        for (const char* table : {"kjkmGL", "pzGL", "yeGL", "fzkmGL"}) {
            all << Rows(QStringLiteral("select * from %1 order by 1").arg(QLatin1String(table)));
        }
        return all;
    }
    // `when` is the middle of the trigger, from BEFORE to the table and an optional WHEN. ABORT
    // undoes just the statement that fired it, so a snapshot equal to the earlier one shows that
    // the steps before it were rolled back by the code under test.
    void InjectFailure(const char* when) {
        Exec(QStringLiteral("CREATE TRIGGER injected %1 BEGIN SELECT RAISE(ABORT, 'injected'); "
                            "END")
                 .arg(QLatin1String(when)));
    }
    // An account as the editor's fields would hold it.
    static KjkmControls Account(const QString& dm, const QString& mc, int lb, int fx, int sx = 0,
                                bool hb = false) {
        KjkmControls v;
        v.dm = dm;
        v.mc = mc;
        v.lb = lb;
        v.fx = fx;
        // hb is the index of the choice, not a truth value: 0 is yes and 1 is no.
        v.hb = hb ? 0 : 1;
        // Attributes from 13 on are split over two fields: 14 becomes item 8 with sub-item 1, and
        // 13 becomes item 8 with sub-item 0. Smaller ones are the item's index themselves.
        if (sx >= 13) {
            v.sxItem = 8;
            v.sx2Item = sx - 13;
        } else {
            v.sxItem = sx;
        }
        return v;
    }
    // Reads the stored account as the editor would have loaded it before the change. The account
    // must exist, and name and remark are trimmed, so that a comparison with the fields is not
    // upset by blanks.
    KjkmOldRow Old(const QString& dm) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, kDb, QStringLiteral("select * from kjkmGL where dm = ?"), {dm}));
        KjkmOldRow row;
        row.dm = dm;
        row.mc = q->AsString(QStringLiteral("mc")).trimmed();
        row.bz = q->AsString(QStringLiteral("bz")).trimmed();
        row.mj = q->AsBool(QStringLiteral("mj"));
        row.hb = q->AsBool(QStringLiteral("hb"));
        row.lb = q->AsInt(QStringLiteral("lb"));
        row.fx = q->AsInt(QStringLiteral("fx"));
        row.sx = q->AsInt(QStringLiteral("sx"));
        return row;
    }
    // Gives "1" for a leaf, "0" for a parent and "missing" for an account no longer in the chart,
    // so that a deletion is not mistaken for a cleared flag.
    QString Leaf(const char* dm) {
        const QStringList rows =
            Rows(QStringLiteral("select mj from kjkmGL where dm = ?"), {QString::fromLatin1(dm)});
        return rows.isEmpty() ? QStringLiteral("missing") : rows.front();
    }
    // A hook for the move window that confirms (runs the move) or cancels.
    static KjkmEditHooks Hooks(bool confirmMove, qint64 chosenItem = 0) {
        KjkmEditHooks hooks;
        // The result tells the save how the window ended: 0 means cancelled, 1 that the move was
        // tried and failed, 2 that it was carried out. The move itself runs inside the hook.
        hooks.moveWindow = [confirmMove](const std::function<bool()>& move) {
            return confirmMove ? (move() ? 2 : 1) : 0;
        };
        // 0 stands for no item chosen.
        hooks.chooseItem = [chosenItem] { return chosenItem; };
        return hooks;
    }

    const QString kDb = QStringLiteral("cw1.mdb");
    TestSupport::ScratchDir dir_;
    std::unique_ptr<DbQuery> chart_;
    KjkmEditContext ctx_;
    MessageRecorder recorder_;
};

// ---- field checks and the add ----

TEST_F(KjkmEditCoreTest, FieldChecksRefuseInOrderWithTheirMessages) {
    struct Case {
        const char* label;
        std::function<void(KjkmControls&)> change;
        QString message;
    };
    const QString subLb = QStringLiteral(
        "所有明细科目，其[科目类别]必须与一级科目一致！\r\r该科目的一级科目的[科目类别]为：资产");
    // Each case spoils a valid sub-account of 1002 and expects exactly one message, so the check
    // has to stop at the first rule that fails.
    const std::vector<Case> cases = {
        {"no code", [](KjkmControls& v) { v.dm.clear(); }, QStringLiteral("代码不能为空！")},
        {"no name", [](KjkmControls& v) { v.mc.clear(); }, QStringLiteral("名称不能为空！")},
        {"no category", [](KjkmControls& v) { v.lb = -1; }, QStringLiteral("科目类别必须确定！")},
        {"no side", [](KjkmControls& v) { v.fx = -1; }, QStringLiteral("科目方向必须确定！")},
        {"no monetary flag", [](KjkmControls& v) { v.hb = -1; },
         QStringLiteral("必须确定是否货币科目！")},
        {"no attribute", [](KjkmControls& v) { v.sxItem = -1; },
         QStringLiteral("科目属性必须确定！")},
        {"fixed asset without kind", [](KjkmControls& v) { v.sxItem = 8; },
         QStringLiteral("对固定资产属性，还必须选择是[折旧]还是[原值]！")},
        {"income on the debit side",
         [](KjkmControls& v) {
             v.dm = QStringLiteral("6051");
             v.lb = 3;
         },
         QStringLiteral(
             "负债、权益、收入类科目正常余额方向应为贷方，\r\r成本、费用　　　类科目正常余"
             "额方向应为借方。")},
        {"expense on the credit side",
         [](KjkmControls& v) {
             v.dm = QStringLiteral("6603");
             v.lb = 5;
             v.fx = 1;
         },
         QStringLiteral(
             "负债、权益、收入类科目正常余额方向应为贷方，\r\r成本、费用　　　类科目正常余"
             "额方向应为借方。")},
        {"sub-account of another category",
         [](KjkmControls& v) {
             // Category and side change together. With the side left on debit, the rule about the
             // normal side of a category would answer first. The new side also differs from that
             // of 1002, yet the message is about the category, so that rule comes before the one
             // on sides.
             v.lb = 1;
             v.fx = 1;
         },
         subLb},
        {"sub-account on the other side", [](KjkmControls& v) { v.fx = 1; },
         QStringLiteral(
             "所有明细科目，其[余额方向]必须与一级科目一致！\r\r该科目的一级科目的[余额方向"
             "]为：借方")},
        {"sub-account not monetary", [](KjkmControls& v) { v.hb = 1; },
         QStringLiteral(
             "所有明细科目，其[货币科目]必须与一级科目一致！\r\r该科目的一级科目：是货币科目")},
    };
    for (const Case& c : cases) {
        KjkmControls v =
            Account(QStringLiteral("1002003"), QStringLiteral("建设银行"), 0, 0, 2, true);
        c.change(v);
        recorder_.Clear();
        EXPECT_FALSE(CheckKjkmFields(v, ctx_.rule, *chart_)) << c.label;
        EXPECT_EQ(recorder_.Texts(), QStringList{c.message}) << c.label;
    }
    recorder_.Clear();
    // The unspoilt account passes without a message, which shows that each refusal above comes
    // from its own change.
    EXPECT_TRUE(CheckKjkmFields(
        Account(QStringLiteral("1002003"), QStringLiteral("建设银行"), 0, 0, 2, true), ctx_.rule,
        *chart_));
    EXPECT_TRUE(recorder_.Texts().isEmpty());
}

TEST_F(KjkmEditCoreTest, AddRefusesCodesTheChartCannotTake) {
    // Puts 1012 into the chart, so that the first two codes below are refused for their form and
    // not for a missing first-level account.
    ExecAndReopen(QStringLiteral(
        "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) VALUES ('1012', '其他货币资金', 1, 1, "
        "0, 0, 0, 0)"));
    const QStringList before = Snapshot();
    struct Case {
        QString dm;
        QString message;
    };
    // 101200101 has 9 digits, between the lengths 7 and 10 of the rule. The next code has 21
    // digits and fits no level either, but it gets the message about its length. 1003001 is well
    // formed but 1003 is missing, and 1001 is taken.
    const std::vector<Case> cases = {
        {QStringLiteral("101200101"), QStringLiteral("代码 [101200101] 不符合编码规则！")},
        {QStringLiteral("101200100100100100100"),
         QStringLiteral("代码 [101200100100100100100] 太长！")},
        {QStringLiteral("1003001"), QStringLiteral("非法：该代码的上级不存在，不能增加！")},
        {QStringLiteral("1001"), QStringLiteral("非法：该代码已经存在，不能增加！")},
    };
    for (const Case& c : cases) {
        recorder_.Clear();
        EXPECT_FALSE(SaveKjkmAdd(ctx_, Account(c.dm, QStringLiteral("新科目"), 0, 0), Hooks(true)))
            << c.dm.toStdString();
        EXPECT_EQ(recorder_.Texts(), QStringList{c.message});
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(KjkmEditCoreTest, AddingAChildMakesTheParentANonLeaf) {
    // 1012 is unused and stored as a leaf. Its hb is 1 because the child is saved as a monetary
    // account and must agree with it.
    ExecAndReopen(QStringLiteral(
        "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) VALUES ('1012', '其他货币资金', 1, 1, "
        "0, 0, 0, 1)"));
    bool hinted = false;
    KjkmEditHooks hooks = Hooks(true);
    // The hook shows that the save announces the parent's change, which is something the recorded
    // messages would not tell.
    hooks.showChangeHint = [&] { hinted = true; };
    EXPECT_TRUE(SaveKjkmAdd(
        ctx_, Account(QStringLiteral("1012001"), QStringLiteral("银行汇票"), 0, 0, 0, true),
        hooks));
    EXPECT_TRUE(hinted);
    EXPECT_EQ(recorder_.LastText(), QStringLiteral("增加成功！"));
    // The parent turns from leaf to non-leaf. The child's jc is 2, from its 7 digits, and its py
    // yhhp is made from the name; the parent's py stays empty, as it was inserted.
    EXPECT_EQ(Rows(QStringLiteral("select dm, mc, py, jc, mj, lb, fx, sx, hb from kjkmGL where dm "
                                  "like '1012%' order by dm")),
              (QStringList{QStringLiteral("1012|其他货币资金||1|0|0|0|0|1"),
                           QStringLiteral("1012001|银行汇票|yhhp|2|1|0|0|0|1")}));
    EXPECT_EQ(chart_->AsString(QStringLiteral("dm")), QStringLiteral("1012001"))
        << "the chart list is reopened on the new account";
}

TEST_F(KjkmEditCoreTest, AddingAChildBelowAUsedLeafMovesItsRowsWhenConfirmed) {
    // The numbers are taken before the move and must be found again under the new code. Both must
    // be above 0, or the comparison after the move would prove nothing.
    const int vouchers = Count(QStringLiteral("select 1 from pzGL where kjdm = '1001'"));
    const int balances = Count(QStringLiteral("select 1 from yeGL where kjdm = '1001'"));
    ASSERT_GT(vouchers, 0);
    ASSERT_GT(balances, 0);
    const QStringList before = Snapshot();
    const KjkmControls child =
        Account(QStringLiteral("1001001"), QStringLiteral("人民币"), 0, 0, 0, true);

    // 放弃 in the move window: nothing changes.
    EXPECT_FALSE(SaveKjkmAdd(ctx_, child, Hooks(false)));
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("没有修改！")});
    EXPECT_EQ(Snapshot(), before);

    // Another attribute than the parent's: the move is refused.
    recorder_.Clear();
    // The child has attribute 1 and 1001 has 0. Two texts follow: the move gives its reason, and
    // then the save reports that nothing was changed.
    EXPECT_FALSE(SaveKjkmAdd(
        ctx_, Account(QStringLiteral("1001001"), QStringLiteral("人民币"), 0, 0, 1, true),
        Hooks(true)));
    EXPECT_EQ(recorder_.Texts(),
              (QStringList{QStringLiteral("要增加的那个代码的核算属性一定要与其上级保持一致！"),
                           QStringLiteral("没有修改！")}));
    EXPECT_EQ(Snapshot(), before);

    // 确认: every row of 1001 now belongs to 1001001.
    recorder_.Clear();
    // The same child goes through once the move is confirmed. The cancelled and the refused
    // attempt left nothing behind that would be in its way.
    EXPECT_TRUE(SaveKjkmAdd(ctx_, child, Hooks(true)));
    EXPECT_EQ(recorder_.LastText(), QStringLiteral("增加成功！"));
    EXPECT_EQ(Count(QStringLiteral("select 1 from pzGL where kjdm = '1001'")), 0);
    EXPECT_EQ(Count(QStringLiteral("select 1 from yeGL where kjdm = '1001'")), 0);
    EXPECT_EQ(Count(QStringLiteral("select 1 from pzGL where kjdm = '1001001'")), vouchers);
    EXPECT_EQ(Count(QStringLiteral("select 1 from yeGL where kjdm = '1001001'")), balances);
    // With its rows gone, 1001 is a parent, and the new account is the leaf that carries them.
    EXPECT_EQ(Leaf("1001"), QStringLiteral("0"));
    EXPECT_EQ(Leaf("1001001"), QStringLiteral("1"));
}

TEST_F(KjkmEditCoreTest, AddingBelowAUsedFixedAssetAccountWithTheSameAttributeIsAllowed) {
    // 1601 is used, so its rows have to move. The child is given attribute 14, which in the fields
    // is item 8 with sub-item 1, and the move is allowed because it agrees with the parent's.
    EXPECT_TRUE(SaveKjkmAdd(
        ctx_, Account(QStringLiteral("1601001"), QStringLiteral("房屋"), 0, 0, 14), Hooks(true)));
    EXPECT_EQ(Count(QStringLiteral("select 1 from yeGL where kjdm = '1601'")), 0);
    // The moved balances keep attribute 14 under their new code.
    EXPECT_GT(Count(QStringLiteral("select 1 from yeGL where kjdm = '1601001' and kjsx = 14")), 0);
}

// ---- modify ----

TEST_F(KjkmEditCoreTest, ModifyRefusals) {
    struct Case {
        const char* label;
        const char* dm;
        std::function<void(KjkmControls&)> change;
        QStringList messages;
        bool confirmed = false;  // the question before the refusal is answered Yes
    };
    // For the two changes of code the question comes first and the refusal after the Yes, so the
    // operator's consent does not replace the check for use. For 1002 the rows of its sub-accounts
    // count as use.
    const std::vector<Case> cases = {
        {"unchanged", "1002", [](KjkmControls&) {}, {QStringLiteral("未做任何修改！")}},
        {"parent to child",
         "1002",
         [](KjkmControls& v) { v.dm = QStringLiteral("1002001"); },
         {QStringLiteral("不允许将上级直接变成下级！")}},
        {"sub-account alone to the other side",
         "1002001",
         [](KjkmControls& v) { v.fx = 1; },
         {QStringLiteral(
             "所有明细科目，其[余额方向]必须与一级科目一致！\r\r该科目的一级科目的[余额方向"
             "]为：借方")}},
        {"new code of a used subtree",
         "1002",
         [](KjkmControls& v) { v.dm = QStringLiteral("1009"); },
         {QStringLiteral(
              "1002 银行存款\n\n这个代码有下级科目，它被修改，意味着：\n该代码及其下级都将被删除，"
              "确认吗？"),
          QStringLiteral("1002 银行存款\n\n非法：该代码或其下级已经使用过，不能修改！")},
         true},
        {"new code of a used leaf",
         "6602001",
         [](KjkmControls& v) { v.dm = QStringLiteral("6602002"); },
         {QStringLiteral("6602001 折旧费\n\n这个代码被修改，意味着：该代码将被删除，确认吗？"),
          QStringLiteral("6602001 折旧费\n\n非法：该代码或其下级已经使用过，不能修改！")},
         true},
    };
    const QStringList before = Snapshot();
    for (const Case& c : cases) {
        const KjkmOldRow old = Old(QString::fromLatin1(c.dm));
        // The fields start as an exact image of the stored account, so each case differs from it
        // by its own change alone. The case "unchanged" depends on this.
        KjkmControls v = KjkmControlsOf(old);
        c.change(v);
        recorder_.Clear();
        // An answer is queued just for the cases that expect a question, so that none is left over
        // for the next case.
        if (c.confirmed) {
            recorder_.QueueAnswer(MsgAnswer::Yes);
        }
        EXPECT_FALSE(SaveKjkmModify(ctx_, old, v, Hooks(true))) << c.label;
        EXPECT_EQ(recorder_.Texts(), c.messages) << c.label;
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(KjkmEditCoreTest, AFirstLevelSideChangeReachesEverySubAccount) {
    const KjkmOldRow old = Old(QStringLiteral("1002"));
    KjkmControls v = KjkmControlsOf(old);
    // A change of side on a first-level account is allowed and goes down to all levels: 1002002001
    // on the third level must follow too. The same change on 1002001 alone is refused above.
    v.fx = 1;
    v.mc = QStringLiteral("银行存款户");
    EXPECT_TRUE(SaveKjkmModify(ctx_, old, v, Hooks(true)));
    EXPECT_EQ(recorder_.LastText(), QStringLiteral("修改成功！"));
    EXPECT_EQ(Rows(QStringLiteral("select dm, fx from kjkmGL where dm like '1002%' order by dm")),
              (QStringList{QStringLiteral("1002|1"), QStringLiteral("1002001|1"),
                           QStringLiteral("1002002|1"), QStringLiteral("1002002001|1")}));
    // The name changes in the account itself, and its py is made anew from it: 银行存款户 gives yhckh.
    EXPECT_EQ(Rows(QStringLiteral("select mc, py from kjkmGL where dm = '1002'")),
              QStringList{QStringLiteral("银行存款户|yhckh")});
}

TEST_F(KjkmEditCoreTest, ANewCodeForAnUnusedSubtreeReplacesIt) {
    ExecAndReopen(QStringLiteral(
        "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) VALUES "
        "('1012', '其他货币资金', 1, 0, 0, 0, 0, 0), ('1012001', '银行汇票', 2, 1, 0, 0, 0, 0)"));
    const KjkmOldRow old = Old(QStringLiteral("1012"));
    KjkmControls v = KjkmControlsOf(old);
    v.dm = QStringLiteral("1015");
    recorder_.QueueAnswer(MsgAnswer::Yes);
    // The old account and its child are both deleted and 1015 is added as a single account. It is
    // a leaf (mj 1) although 1012 was a parent, because the sub-accounts are not carried over to
    // the new code.
    EXPECT_TRUE(SaveKjkmModify(ctx_, old, v, Hooks(true)));
    EXPECT_EQ(
        Rows(QStringLiteral("select dm, jc, mj from kjkmGL where dm like '101%' order by dm")),
        (QStringList{QStringLiteral("1015|1|1")}));
}

TEST_F(KjkmEditCoreTest, AFailedSideChangeLeavesTheChartAsItWas) {
    // The condition lets the change of 1002 itself through and fails at its sub-accounts, so there
    // is a change already made that must be taken back.
    InjectFailure("BEFORE UPDATE OF fx ON kjkmGL WHEN new.dm <> '1002'");
    const QStringList before = Snapshot();
    const KjkmOldRow old = Old(QStringLiteral("1002"));
    KjkmControls v = KjkmControlsOf(old);
    v.fx = 1;
    EXPECT_FALSE(SaveKjkmModify(ctx_, old, v, Hooks(true)));
    EXPECT_TRUE(recorder_.LastText().startsWith(QStringLiteral("更新失败！原因如下：\n\n")));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(KjkmEditCoreTest, AFailedMoveToANewChildLeavesEverythingAsItWas) {
    // The balances move first, then the voucher lines fail.
    InjectFailure("BEFORE UPDATE OF kjdm ON pzGL");
    const QStringList before = Snapshot();
    EXPECT_FALSE(SaveKjkmAdd(
        ctx_, Account(QStringLiteral("1001001"), QStringLiteral("人民币"), 0, 0, 0, true),
        Hooks(true)));
    // The failure is the first text and not the last, because the save adds 没有修改！ when the move
    // did not succeed.
    EXPECT_TRUE(recorder_.Texts().front().startsWith(QStringLiteral("更新失败！原因如下：\n\n")));
    // The statement's own failure text goes to the failure log, not to the operator.
    EXPECT_FALSE(recorder_.Texts().front().contains(QStringLiteral("injected")));
    EXPECT_TRUE(recorder_.Texts().front().endsWith(QStringLiteral("详细情况已记入日志文件 ") +
                                                   DbFailureLogPath()));
    // Reads the log at the path named in the message, so the path shown to the operator is the
    // place where the details are.
    EXPECT_TRUE(TestSupport::ReadFile(DbFailureLogPath()).contains("injected"));
    EXPECT_EQ(recorder_.LastText(), QStringLiteral("没有修改！"));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(KjkmEditCoreTest, AFailedCodeChangeKeepsTheOldSubtree) {
    ExecAndReopen(QStringLiteral(
        "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) VALUES "
        "('1012', '其他货币资金', 1, 0, 0, 0, 0, 0), ('1012001', '银行汇票', 2, 1, 0, 0, 0, 0)"));
    // Created after the two accounts were inserted, otherwise the trigger would have stopped that
    // insert as well. It fails the insert of 1015, so 1012 and 1012001 must still be in the chart
    // afterwards.
    InjectFailure("BEFORE INSERT ON kjkmGL");
    const QStringList before = Snapshot();
    const KjkmOldRow old = Old(QStringLiteral("1012"));
    KjkmControls v = KjkmControlsOf(old);
    v.dm = QStringLiteral("1015");
    recorder_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_FALSE(SaveKjkmModify(ctx_, old, v, Hooks(true)));
    EXPECT_TRUE(recorder_.LastText().startsWith(QStringLiteral("更新失败！原因如下：\n\n")));
    EXPECT_EQ(Snapshot(), before);
}

// ---- attribute change ----

TEST_F(KjkmEditCoreTest, SettingAQuantityAttributeAttachesTheItemAndRepairsQuantities) {
    // Two voucher lines without quantities, one with 500 on the debit side and one with 500 on the
    // credit side. The second is marked bz = 1, which exempts it from the repair.
    Exec(QStringLiteral(
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, jfSL, jfDJ, "
        "jfJE, dfSL, dfDJ, dfJE, bz) VALUES "
        "(2024, 3, 1, 9, 1, '盘盈', '1001', 0, 0, 0, 0, 500, 0, 0, 0, NULL), "
        "(2024, 3, 1, 9, 2, '调整', '1001', 0, 0, 0, 0, 0, 0, 0, 500, '1')"));
    const KjkmOldRow old = Old(QStringLiteral("1001"));
    KjkmControls v = KjkmControlsOf(old);
    // Item 4 is the attribute 实物加数量. As 1001 already has rows, each of them needs an item, and the
    // save asks for it through chooseItem.
    v.sxItem = 4;

    // No item chosen: nothing changes.
    const QStringList before = Snapshot();
    EXPECT_FALSE(SaveKjkmModify(ctx_, old, v, Hooks(true, 0)));
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("没有修改！")});
    EXPECT_EQ(Snapshot(), before);

    recorder_.Clear();
    EXPECT_TRUE(SaveKjkmModify(ctx_, old, v, Hooks(true, 5)));
    EXPECT_EQ(recorder_.LastText(),
              QStringLiteral(
                  "修改成功！\r\n\r\n你设置了 [实物加数量] 属性，\r\n现在可去右侧的 【辅助科目"
                  "】 处点击 [增加]，\r\n\n然后在 [实物] 类别里增加实际的名称，以便今后使用。"));
    EXPECT_EQ(Rows(QStringLiteral("select sx from kjkmGL where dm = '1001'")),
              QStringList{QStringLiteral("4")});
    // The chosen item 5 and the new attribute must be on each of the account's lines, the marked
    // one included; the mark exempts a line from the repair of quantities alone.
    EXPECT_EQ(Count(QStringLiteral(
                  "select 1 from pzGL where kjdm = '1001' and (kjsx <> 4 or fzdm1 <> 5)")),
              0);
    // A line with an amount but no quantity gets quantity 1 and the price that keeps the amount
    // right: 1 times 500 is 500. The empty side stays 0.
    EXPECT_EQ(Rows(QStringLiteral("select jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE from pzGL where "
                                  "pzh = 9 and year = 2024 order by XhinPzh")),
              (QStringList{QStringLiteral("1|500|500|0|0|0"), QStringLiteral("0|0|0|0|0|500")}))
        << "the line marked bz = 1 keeps its zero quantity";
    // The balance rows are repaired column by column: in the second row the opening and closing
    // quantities are 1, while the two running totals are 0.
    EXPECT_EQ(Rows(QStringLiteral("select kjsx, fzdm1, ncSL, jfslLJ, dfslLJ, SL from yeGL where "
                                  "kjdm = '1001' order by year")),
              (QStringList{QStringLiteral("4|5|1|1|1|1"), QStringLiteral("4|5|1|0|0|1")}));
}

TEST_F(KjkmEditCoreTest, JournalAndAccountHolderSwapWithoutAQuestion) {
    const KjkmOldRow old = Old(QStringLiteral("1122"));
    KjkmControls v = KjkmControlsOf(old);
    // Both attributes use the items of kind 0, so the items already on the rows remain valid and
    // no question is needed.
    v.sxItem = 2;
    EXPECT_TRUE(SaveKjkmModify(ctx_, old, v, Hooks(true)));
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("修改成功！")});
    EXPECT_EQ(Count(QStringLiteral("select 1 from pzGL where kjdm = '1122' and kjsx <> 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("select 1 from yeGL where kjdm = '1122' and kjsx <> 2")), 0);
    // The rows take the new attribute but keep their items 1 and 2.
    EXPECT_EQ(
        Rows(QStringLiteral("select distinct fzdm1 from yeGL where kjdm = '1122' order by 1")),
        (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(KjkmEditCoreTest, AProjectAccountAloneRetypesEveryProjectItem) {
    // Item 12 is on no line. It is retyped too, because 5001001 is the only account with attribute
    // 5, and so nothing else needs the old kind.
    Exec(QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc) VALUES (12, 5, '三号项目')"));
    const KjkmOldRow old = Old(QStringLiteral("5001001"));
    KjkmControls v = KjkmControlsOf(old);
    v.sxItem = 6;
    recorder_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(SaveKjkmModify(ctx_, old, v, Hooks(true)));
    EXPECT_EQ(
        recorder_.Texts().front(),
        QStringLiteral("5001001 直接材料\n\n目前的属性是：    项目\n\n是否要将属性改为：部门"));
    // An item's bh follows the account's attribute, here from 5 to 6. If the items kept the old
    // bh, the account would refer to items of another kind.
    EXPECT_EQ(Rows(QStringLiteral("select ID, bh from fzkmGL where ID in (6, 7, 12) order by ID")),
              (QStringList{QStringLiteral("6|6"), QStringLiteral("7|6"), QStringLiteral("12|6")}));
    EXPECT_EQ(Count(QStringLiteral("select 1 from pzGL where kjdm = '5001001' and kjsx <> 6")), 0);
}

TEST_F(KjkmEditCoreTest, AProjectKindSharedWithoutCommonItemsRetypesOnlyTheUsedOnes) {
    Exec(QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc) VALUES (12, 5, '三号项目')"));
    // A second account with attribute 5, but none of its lines carries an item of that kind. The
    // chart is reopened so that the save sees the changed attribute.
    ExecAndReopen(QStringLiteral("UPDATE kjkmGL SET sx = 5 WHERE dm = '6602001'"));
    const KjkmOldRow old = Old(QStringLiteral("5001001"));
    KjkmControls v = KjkmControlsOf(old);
    v.sxItem = 6;
    recorder_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(SaveKjkmModify(ctx_, old, v, Hooks(true)));
    // Just the items 6 and 7, which are on the rows of 5001001, are retyped. Item 12 stays with bh
    // 5, since it may still be wanted for 6602001.
    EXPECT_EQ(Rows(QStringLiteral("select ID, bh from fzkmGL where ID in (6, 7, 12) order by ID")),
              (QStringList{QStringLiteral("6|6"), QStringLiteral("7|6"), QStringLiteral("12|5")}));
}

TEST_F(KjkmEditCoreTest, AnItemSharedWithAnotherAccountRefusesTheChange) {
    ExecAndReopen(QStringLiteral("UPDATE kjkmGL SET sx = 5 WHERE dm = '6602001'"));
    // Now 6602001 also carries item 7, which 5001001 uses. An item has a single bh, so it cannot
    // serve attribute 5 in one account and 6 in the other, and the change must be refused.
    Exec(QStringLiteral("UPDATE pzGL SET kjsx = 5, fzdm1 = 7 WHERE kjdm = '6602001'"));
    const QStringList before = Snapshot();
    const KjkmOldRow old = Old(QStringLiteral("5001001"));
    KjkmControls v = KjkmControlsOf(old);
    v.sxItem = 6;
    recorder_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_FALSE(SaveKjkmModify(ctx_, old, v, Hooks(true)));
    // The refusal comes after the Yes to the question, and its text names the other account and
    // the shared item, so the operator knows what to change first.
    EXPECT_EQ(recorder_.LastText(),
              KjkmSharedItemText(QStringLiteral("5001001"), QStringLiteral("6602001"),
                                 QStringLiteral("二号项目")));
    EXPECT_TRUE(recorder_.LastText().startsWith(
        QStringLiteral("●会计科目：6602001 也占用了辅助科目──→　二号项目\n")));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(KjkmEditCoreTest, ClearingTheAttributeKeepsTheItemsAfterYes) {
    const KjkmOldRow old = Old(QStringLiteral("1122"));
    KjkmControls v = KjkmControlsOf(old);
    v.sxItem = 0;
    const QStringList before = Snapshot();
    // The No must leave all tables alone. The same `old` and `v` can then be used again for the
    // Yes, because the stored account has not changed.
    recorder_.QueueAnswer(MsgAnswer::No);
    EXPECT_FALSE(SaveKjkmModify(ctx_, old, v, Hooks(true)));
    EXPECT_EQ(
        recorder_.LastText(),
        QStringLiteral(
            "1122 "
            "应收账款\n\n本会计科目事实上已用了辅助核算，\n\n是否仍然将其核算属性变成【无】？"));
    EXPECT_EQ(Snapshot(), before);

    recorder_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(SaveKjkmModify(ctx_, old, v, Hooks(true)));
    EXPECT_EQ(Count(QStringLiteral("select 1 from pzGL where kjdm = '1122' and kjsx <> 0")), 0);
    // Clearing the attribute sets kjsx to 0 but leaves fzdm1 on the rows.
    EXPECT_EQ(
        Rows(QStringLiteral("select distinct fzdm1 from yeGL where kjdm = '1122' order by 1")),
        (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(KjkmEditCoreTest, AFailedRetypingLeavesRowsAndItemsAsTheyWere) {
    // The account's rows and the items have to change together. When the items cannot be retyped,
    // the chart, the voucher lines and the balances must go back to the old attribute.
    InjectFailure("BEFORE UPDATE ON fzkmGL");
    const QStringList before = Snapshot();
    const KjkmOldRow old = Old(QStringLiteral("5001001"));
    KjkmControls v = KjkmControlsOf(old);
    v.sxItem = 6;
    recorder_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_FALSE(SaveKjkmModify(ctx_, old, v, Hooks(true)));
    EXPECT_TRUE(recorder_.LastText().startsWith(QStringLiteral("更新失败！原因如下：\n\n")));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(KjkmEditCoreTest, AFailedQuantityRepairLeavesRowsAsTheyWere) {
    // SQLite fires UPDATE OF for statements that set the named column, so a statement that sets
    // just the attribute and the item passes and the repair of quantities fails. What was written
    // before it must then be undone.
    InjectFailure("BEFORE UPDATE OF jfSL ON pzGL");
    const QStringList before = Snapshot();
    const KjkmOldRow old = Old(QStringLiteral("1001"));
    KjkmControls v = KjkmControlsOf(old);
    v.sxItem = 4;
    EXPECT_FALSE(SaveKjkmModify(ctx_, old, v, Hooks(true, 5)));
    EXPECT_TRUE(recorder_.LastText().startsWith(QStringLiteral("更新失败！原因如下：\n\n")));
    EXPECT_EQ(Snapshot(), before);
}

// ---- deleting ----

TEST_F(KjkmEditCoreTest, DeletingAUsedOnlyChildGivesItsRowsToTheParent) {
    const int vouchers = Count(QStringLiteral("select 1 from pzGL where kjdm = '5001001'"));
    ASSERT_GT(vouchers, 0);
    recorder_.QueueAnswer(MsgAnswer::Yes);
    // 5001001 is used, but as the only child it can be merged into its parent: 5001 takes over the
    // voucher lines and becomes a leaf again. With true as the last argument the plain question is
    // asked; with false, as for 1012 below, the one that warns about the sub-accounts.
    EXPECT_TRUE(
        DeleteKjkm(kDb, ctx_.rule, QStringLiteral("5001001"), QStringLiteral("直接材料"), true));
    EXPECT_EQ(recorder_.Texts(),
              QStringList{QStringLiteral("5001001 直接材料\n\n确实要删除该科目吗？")});
    EXPECT_EQ(Leaf("5001001"), QStringLiteral("missing"));
    EXPECT_EQ(Leaf("5001"), QStringLiteral("1"));
    // The number of lines must be the same as before, so that no voucher line is lost in the
    // merge.
    EXPECT_EQ(Count(QStringLiteral("select 1 from pzGL where kjdm = '5001'")), vouchers);
    EXPECT_EQ(Count(QStringLiteral("select 1 from pzGL where kjdm = '5001001'")), 0);
}

TEST_F(KjkmEditCoreTest, DeletingAUsedAccountThatIsNotAnOnlyChildIsRefused) {
    const QStringList before = Snapshot();
    // Use alone does not forbid a deletion, but here no parent can take over the rows: 1001, for
    // example, is a first-level account and has none. The Yes is queued each time, so the refusal
    // must hold in spite of it.
    for (const char* dm : {"6602002", "1001", "1002", "2221001"}) {
        recorder_.Clear();
        recorder_.QueueAnswer(MsgAnswer::Yes);
        EXPECT_FALSE(
            DeleteKjkm(kDb, ctx_.rule, QString::fromLatin1(dm), QStringLiteral("某"), false))
            << dm;
        EXPECT_EQ(recorder_.LastText(), KjkmUsedNoDeleteText()) << dm;
    }
    EXPECT_TRUE(KjkmUsedNoDeleteText().startsWith(QStringLiteral(
        "非法：该代码或其下级已经使用过，不能删除！\r\r注意：[日常业务－－凭证输入]")));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(KjkmEditCoreTest, DeletingAnUnusedParentTakesItsSubtree) {
    // 1013 shares the beginning 101 with the deleted account but lies outside its subtree, so it
    // must survive.
    Exec(QStringLiteral(
        "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb) VALUES "
        "('1012', '其他货币资金', 1, 0, 0, 0, 0, 0), ('1012001', '银行汇票', 2, 1, 0, 0, 0, 0), "
        "('1013', '其他', 1, 1, 0, 0, 0, 0)"));
    recorder_.QueueAnswer(MsgAnswer::No);
    EXPECT_FALSE(
        DeleteKjkm(kDb, ctx_.rule, QStringLiteral("1012"), QStringLiteral("其他货币资金"), false));
    EXPECT_EQ(recorder_.Texts(),
              QStringList{QStringLiteral(
                  "1012 其他货币资金\n\n删除上级科目，其下级也将被一并删除，确认吗？")});
    // After the No all three accounts are still there, the child included.
    EXPECT_EQ(Count(QStringLiteral("select 1 from kjkmGL where dm like '101%'")), 3);
    recorder_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(
        DeleteKjkm(kDb, ctx_.rule, QStringLiteral("1012"), QStringLiteral("其他货币资金"), false));
    EXPECT_EQ(Rows(QStringLiteral("select dm from kjkmGL where dm like '101%'")),
              QStringList{QStringLiteral("1013")});
}

TEST_F(KjkmEditCoreTest, AFailedDeletionOfAnOnlyChildLeavesEverythingAsItWas) {
    // Fails while the voucher lines are being handed to 5001. The account must then still exist
    // and the parent must stay a non-leaf, otherwise the lines would belong to a code missing from
    // the chart.
    InjectFailure("BEFORE UPDATE OF kjdm ON pzGL");
    const QStringList before = Snapshot();
    recorder_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_FALSE(
        DeleteKjkm(kDb, ctx_.rule, QStringLiteral("5001001"), QStringLiteral("直接材料"), true));
    EXPECT_TRUE(recorder_.LastText().startsWith(QStringLiteral("更新失败！原因如下：\n\n")));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(KjkmEditCoreTest, DeletingItems) {
    Exec(QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc) VALUES (12, 7, '对方单位')"));
    // Makes item 12 the second item, fzdm2, on the lines of 1002001 for 2024, and nothing else
    // refers to it.
    Exec(QStringLiteral("UPDATE pzGL SET fzdm2 = 12 WHERE kjdm = '1002001' AND year = 2024"));
    // Each deletion asks first (answered Yes).
    for (int i = 0; i < 4; ++i) {
        recorder_.QueueAnswer(MsgAnswer::Yes);
    }
    // Used as the item of a line: refused.
    EXPECT_FALSE(DeleteFzkm(kDb, 1, QStringLiteral("华东公司")));
    EXPECT_TRUE(recorder_.LastText().startsWith(
        QStringLiteral("非法：该辅助科目已经使用过，不能删除！\r\r注意：")));
    EXPECT_TRUE(recorder_.LastText().endsWith(
        QStringLiteral("\r　　　在[初始余额输入]中把该科目数据输入0并保存。")));
    // Used only in a balance row (item 2 carries both), only as a counter-party, or not at all.
    EXPECT_FALSE(DeleteFzkm(kDb, 2, QStringLiteral("华南公司")));
    // fzdm2 does not count as use, so this deletion goes through, whereas item 1 in fzdm1 was
    // refused.
    EXPECT_TRUE(DeleteFzkm(kDb, 12, QStringLiteral("对方单位")));
    EXPECT_TRUE(DeleteFzkm(kDb, 11, QStringLiteral("零星客户")));
    EXPECT_EQ(Count(QStringLiteral("select 1 from fzkmGL where ID in (11, 12)")), 0);
    EXPECT_EQ(Count(QStringLiteral("select 1 from fzkmGL where ID in (1, 2)")), 2);
}

}  // namespace
