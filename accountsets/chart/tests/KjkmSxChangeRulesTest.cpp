// The attribute change of a used account at its edges, on the shared test account set: what
// happens to the quantities, the items' foreign flags and the items' kinds, when the item chooser
// is shown, what counts as another account sharing an item, and the progress window of moving
// the items to their new kind.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/chart/KjkmEditCore.h"
#include "accountsets/chart/KjkmSxChange.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/dialogs/ProgressDisplay.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFolders.h"

namespace {

class KjkmSxChangeRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(SysDataDir + kDb, &error))
            << error.toStdString();
        ctx_.dbFile = kDb;
        ctx_.rule = ParseKjgs(QStringLiteral("4333"));
        OpenChart();
    }
    void TearDown() override {
        chart_.reset();
        DbDetail::DropIdle();
        ResetProcessState();
    }
    void OpenChart() {
        ASSERT_TRUE(OpenQuery(chart_, kDb, QStringLiteral("select * from kjkmGL order by dm")));
        ctx_.chart = chart_.get();
    }
    void Exec(const QString& sql) {
        QString error;
        ASSERT_TRUE(ExecSql(kDb, sql, {}, &error)) << error.toStdString();
    }
    QStringList Rows(const QString& sql) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, kDb, sql)) << q->ErrorText().toStdString();
        return TestSupport::JoinedRows(*q);
    }
    int Count(const QString& sql) { return GetSqlRecordCount(kDb, sql); }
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
    // Changes the attribute of `dm` to `sx` as the editor's modify save hands it over; the item
    // chooser answers `chosenItem` and counts its showings in `chooserShown_`.
    bool Change(const QString& dm, int sx, qint64 chosenItem = 0) {
        const KjkmOldRow old = Old(dm);
        KjkmControls v = KjkmControlsOf(old);
        if (sx >= 13) {
            v.sxItem = 8;
            v.sx2Item = sx - 13;
        } else {
            v.sxItem = sx;
        }
        KjkmEditHooks hooks;
        hooks.chooseItem = [this, chosenItem] {
            ++chooserShown_;
            return chosenItem;
        };
        return SaveKjkmModify(ctx_, old, v, hooks);
    }

    const QString kDb = QStringLiteral("cw1.mdb");
    TestSupport::ScratchDir dir_;
    std::unique_ptr<DbQuery> chart_;
    KjkmEditContext ctx_;
    MessageRecorder recorder_;
    int chooserShown_ = 0;
};

TEST_F(KjkmSxChangeRulesTest, GoodsWithQuantitiesToGoodsKeepsEveryQuantity) {
    // 1403001 (实物加数量) holds a line of amount 100 without a quantity (2023-07 no. 1).
    const QString quantities = QStringLiteral(
        "select 'p', ID, jfSL, jfDJ, dfSL, dfDJ from pzGL where kjdm = '1403001' union all "
        "select 'y', ID, ncSL, jfslLJ, dfslLJ, SL from yeGL where kjdm = '1403001' order by 1, 2");
    const QStringList before = Rows(quantities);
    ASSERT_EQ(Count(QStringLiteral("select 1 from pzGL where kjdm = '1403001' and jfJE <> 0 and "
                                   "jfSL = 0")),
              1);
    recorder_.QueueAnswer(MsgAnswer::Yes);  // 是否要将属性改为：实物
    EXPECT_TRUE(Change(QStringLiteral("1403001"), 3)) << recorder_.LastText().toStdString();
    EXPECT_EQ(Rows(quantities), before);
    EXPECT_EQ(Count(QStringLiteral("select 1 from pzGL where kjdm = '1403001' and kjsx <> 3 union "
                                   "all select 1 from yeGL where kjdm = '1403001' and kjsx <> 3")),
              0);
}

TEST_F(KjkmSxChangeRulesTest, RowsGivenTheChosenItemCarryItsKindWithoutAForeignFlag) {
    // 1001 has no attribute; some of its rows were stored with a foreign flag.
    Exec(
        QStringLiteral("UPDATE pzGL SET fzsx = 1 WHERE kjdm = '1001' AND year = 2023 AND "
                       "month = 4"));
    Exec(QStringLiteral("UPDATE yeGL SET fzsx = 1 WHERE kjdm = '1001'"));
    EXPECT_TRUE(Change(QStringLiteral("1001"), 1, 1)) << recorder_.LastText().toStdString();
    EXPECT_EQ(chooserShown_, 1);
    EXPECT_EQ(Rows(QStringLiteral("select distinct kjsx, fzdm1, fzsx from pzGL where kjdm = '1001' "
                                  "union select kjsx, fzdm1, fzsx from yeGL where kjdm = '1001'")),
              QStringList{QStringLiteral("1|1|0")});
}

TEST_F(KjkmSxChangeRulesTest, NoItemChooserWhenEveryRowHasAnItem) {
    // 6602002 (部门) loses its attribute in the chart; its rows all carry department 10.
    Exec(QStringLiteral("UPDATE kjkmGL SET sx = 0 WHERE dm = '6602002'"));
    OpenChart();
    ASSERT_EQ(Count(QStringLiteral("select 1 from pzGL where kjdm = '6602002' and fzdm1 = 0 union "
                                   "all select 1 from yeGL where kjdm = '6602002' and fzdm1 = 0")),
              0);
    EXPECT_TRUE(Change(QStringLiteral("6602002"), 6)) << recorder_.LastText().toStdString();
    EXPECT_EQ(chooserShown_, 0);
    EXPECT_EQ(Rows(QStringLiteral("select distinct kjsx, fzdm1 from pzGL where kjdm = '6602002' "
                                  "union select kjsx, fzdm1 from yeGL where kjdm = '6602002'")),
              QStringList{QStringLiteral("6|10")});
}

TEST_F(KjkmSxChangeRulesTest, NoneToFixedAssetCostGivesEveryAmountTheQuantityOne) {
    EXPECT_TRUE(Change(QStringLiteral("1001"), 14, 8)) << recorder_.LastText().toStdString();
    ASSERT_GT(Count(QStringLiteral("select 1 from pzGL where kjdm = '1001' and jfJE <> 0")), 0);
    ASSERT_GT(Count(QStringLiteral("select 1 from pzGL where kjdm = '1001' and dfJE <> 0")), 0);
    EXPECT_EQ(Count(QStringLiteral("select 1 from pzGL where kjdm = '1001' and "
                                   "((jfJE <> 0 and (jfSL <> 1 or jfDJ <> jfJE)) or "
                                   "(dfJE <> 0 and (dfSL <> 1 or dfDJ <> dfJE)))")),
              0);
    // The 2023 opening row has every amount: year opening, both movements and the balance.
    EXPECT_EQ(Rows(QStringLiteral("select ncSL, jfslLJ, dfslLJ, SL from yeGL where kjdm = '1001' "
                                  "order by year")),
              (QStringList{QStringLiteral("1|1|1|1"), QStringLiteral("1|0|0|1")}));
    EXPECT_EQ(Rows(QStringLiteral("select sx from kjkmGL where dm = '1001'")),
              QStringList{QStringLiteral("14")});
}

TEST_F(KjkmSxChangeRulesTest, RowsOfAnotherAccountWithoutAttributeShareNoItem) {
    // 6602001 gets the project attribute too, and its rows (still without attribute) carry
    // project 6, which 5001001 uses: that is no sharing, and 5001001 moves to departments.
    Exec(QStringLiteral("UPDATE kjkmGL SET sx = 5 WHERE dm = '6602001'"));
    OpenChart();
    Exec(QStringLiteral("UPDATE pzGL SET fzdm1 = 6 WHERE kjdm = '6602001'"));
    Exec(QStringLiteral("UPDATE yeGL SET fzdm1 = 6 WHERE kjdm = '6602001'"));
    recorder_.QueueAnswer(MsgAnswer::Yes);  // 是否要将属性改为：部门
    EXPECT_TRUE(Change(QStringLiteral("5001001"), 6)) << recorder_.LastText().toStdString();
    EXPECT_EQ(recorder_.LastText(), QStringLiteral("修改成功！"));
    EXPECT_EQ(Rows(QStringLiteral("select ID, bh from fzkmGL where ID in (6, 7) order by ID")),
              (QStringList{QStringLiteral("6|6"), QStringLiteral("7|6")}));
}

TEST_F(KjkmSxChangeRulesTest, MovingTheUsedItemsShowsItsProgress) {
    // Another account has projects, so only the projects 5001001 used (6 and 7) move, one after
    // the other under the progress window, which stays full until the editor closes.
    Exec(QStringLiteral("UPDATE kjkmGL SET sx = 5 WHERE dm = '6602001'"));
    OpenChart();
    RecordingProgressDisplay progress;
    recorder_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(Change(QStringLiteral("5001001"), 6)) << recorder_.LastText().toStdString();
    EXPECT_TRUE(progress.open);
    EXPECT_TRUE(progress.visible);
    EXPECT_EQ(progress.title, QStringLiteral("正在将该科目名下的辅助科目更换属性..."));
    EXPECT_FALSE(progress.lower.shown);
    EXPECT_EQ(progress.upper.minimum, 1);
    EXPECT_EQ(progress.upper.maximum, 2);
    EXPECT_EQ(progress.upper.position, 2);
    EXPECT_EQ(Rows(QStringLiteral("select ID, bh from fzkmGL where ID in (6, 7) order by ID")),
              (QStringList{QStringLiteral("6|6"), QStringLiteral("7|6")}));
}

}  // namespace
