// The chart-of-accounts window's rules, the item editor's checks and save, the reserved items and
// the copy of items from another account set, on the shared test account set.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/chart/FzkmCopy.h"
#include "accountsets/chart/FzkmEditCore.h"
#include "accountsets/chart/JcKjFzCore.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFolders.h"

namespace {

// Base fixture: each test works on its own scratch folder holding a newly built account set, so a
// test may change rows freely. recorder_ stands in for the operator: it keeps the message texts
// and hands out answers that a test queued before the call. TearDown runs before the members are
// destroyed, so dir_ still exists while the connections are being dropped.
class JcKjFzCoreTest : public ::testing::Test {
protected:
    // SysDataDir is set after the reset and before the first query. The set is created under
    // SysDataDir + kDb, while the tests pass only the file name kDb to the database functions. The
    // two strings are joined without a separator, so the folder path has to end with one.
    void SetUp() override {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(SysDataDir + kDb, &error))
            << error.toStdString();
    }
    // Idle pooled connections would otherwise outlive the test and keep the database files of its
    // scratch folder open.
    void TearDown() override {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    // ASSERT_TRUE inside a helper leaves just the helper, so after a failed statement the test
    // body still runs on; the failure is recorded all the same.
    void Exec(const QString& db, const QString& sql) {
        QString error;
        ASSERT_TRUE(ExecSql(db, sql, {}, &error)) << error.toStdString();
    }
    // Uses EXPECT_TRUE because a gtest ASSERT cannot stand in a function that returns a value.
    // Each row comes back as one string with its values joined by "|", for example "2|2202".
    QStringList Rows(const QString& db, const QString& sql) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, db, sql)) << q->ErrorText().toStdString();
        return TestSupport::JoinedRows(*q);
    }
    // Fills just the kind and the name. wb keeps its default, which must differ from 0, because 0
    // means a foreign currency and the check would then ask for its name.
    static FzkmFields Item(int kind, const QString& mc) {
        FzkmFields f;
        f.kind = kind;
        f.mc = mc;
        return f;
    }

    const QString kDb = QStringLiteral("cw1.mdb");
    TestSupport::ScratchDir dir_;
    MessageRecorder recorder_;
};

// The same table drives two functions: FzLbOfKjsxName turns the attribute name into a kind, and
// that kind is then the input of HintForClickedAccount. An account without an attribute gives kind
// -1, and then canUse must be false.
TEST_F(JcKjFzCoreTest, AClickedAccountsAttributeChoosesTheKindAndTheHint) {
    struct Case {
        QString attribute;
        int kind;
        QString fz2;
    };
    // 日记账 and 户头 share kind 0, so both point to the items of 户头. The hint names the kind and not
    // the attribute: 实物加数量 leads to 实物, 固定资产折旧 to 固定资产.
    const std::vector<Case> cases = {
        {QStringLiteral("日记账"), 0, QStringLiteral("　　　　故可以使用以下【户头】中的所有名称")},
        {QStringLiteral("户头"), 0, QStringLiteral("　　　　故可以使用以下【户头】中的所有名称")},
        {QStringLiteral("实物加数量"), 1,
         QStringLiteral("　　　　故可以使用以下【实物】中的所有名称")},
        {QStringLiteral("项目"), 2, QStringLiteral("　　　　故可以使用以下【项目】中的所有名称")},
        {QStringLiteral("单位"), 4, QStringLiteral("　　　　故可以使用以下【单位】中的所有名称")},
        {QStringLiteral("固定资产折旧"), 5,
         QStringLiteral("　　　　故可以使用以下【固定资产】中的所有名称")},
        {QString(), -1, QStringLiteral("　　　　故不能使用以下任何的辅助科目")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FzLbOfKjsxName(c.attribute), c.kind) << c.attribute.toStdString();
        const ClickedAccountHint hint = HintForClickedAccount(
            QStringLiteral("1002001"), QStringLiteral("工商银行"), c.attribute, c.kind);
        EXPECT_EQ(hint.fz2, c.fz2);
        EXPECT_EQ(hint.canUse, !c.attribute.isEmpty());
    }
    // fz1 has two forms. Without an attribute it says that none is set and ends in a comma, with
    // one it quotes the attribute's name; both put code and name in square brackets.
    EXPECT_EQ(
        HintForClickedAccount(QStringLiteral("1001"), QStringLiteral("库存现金"), QString(), -1)
            .fz1,
        QStringLiteral("△[1001 库存现金]未设置任何属性，"));
    EXPECT_EQ(HintForClickedAccount(QStringLiteral("1002001"), QStringLiteral("工商银行"),
                                    QStringLiteral("日记账"), 0)
                  .fz1,
              QStringLiteral("△[1002001 工商银行]的属性为：【日记账】"));
}

TEST_F(JcKjFzCoreTest, GridRowsShowTheStoredValues) {
    std::unique_ptr<DbQuery> chart;
    // The codes sort as text, so the records are 1002, 1002002001 and 2202 in this order. RecordAt
    // counts from 1.
    ASSERT_TRUE(OpenQuery(chart, kDb,
                          QStringLiteral("select * from kjkmGL where dm in ('1002', "
                                         "'1002002001', '2202') order by dm")));
    // The second argument is the running number shown in the first cell. 1002002001 is a
    // third-level account, and its name is shown behind eight blanks of indentation.
    EXPECT_EQ(KjkmGridRow(chart->RecordAt(2), 2),
              (QStringList{QStringLiteral("2"), QStringLiteral("1002002001"),
                           QStringLiteral("        中国银行美元户"), QStringLiteral("户头"),
                           QStringLiteral("资产"), QStringLiteral("借方"), QStringLiteral("是"),
                           QStringLiteral("是"), QString()}));
    // mid(3, 4) takes the cells 3 to 6, from the attribute to the first flag. A flag that does not
    // apply is an empty cell, not 否.
    EXPECT_EQ(KjkmGridRow(chart->RecordAt(3), 3).mid(3, 4),
              (QStringList{QStringLiteral("户头"), QStringLiteral("负债"), QStringLiteral("贷方"),
                           QString()}));
    std::unique_ptr<DbQuery> items;
    ASSERT_TRUE(OpenQuery(items, kDb,
                          QStringLiteral("select * from fzkmGL where ID in (2, 4, 8) "
                                         "order by ID")));
    // Cell 2 is built from the item's flMC: the stored 1122 is shown as 已被[1122]专用. The currency
    // cell after it stays empty because the item has no foreign currency.
    EXPECT_EQ(
        FzkmGridRow(items->RecordAt(1), 0, 1).mid(1, 3),
        (QStringList{QStringLiteral("华南公司"), QStringLiteral("已被[1122]专用"), QString()}));
    EXPECT_EQ(FzkmGridRow(items->RecordAt(2), 0, 2).at(3), QStringLiteral("USD"));
    // A fixed-asset card fills the later cells too. The period cell joins the first and the last
    // month, here 2023.5 to 2043.4, which is 240 months with both ends counted. The last cell,
    // index 13, is the item's ID.
    EXPECT_EQ(FzkmGridRow(items->RecordAt(3), 5, 1),
              (QStringList{QStringLiteral("1"), QStringLiteral("办公楼"), QStringLiteral("栋"),
                           QStringLiteral("2023.5～2043.4"), QStringLiteral("4000"),
                           QStringLiteral("6602001"), QStringLiteral("0"), QStringLiteral("0.0"),
                           QString(), QStringLiteral("0"), QStringLiteral("0"), QString(),
                           QString(), QStringLiteral("8")}));
    // Hidden columns per kind: 币种 hidden for 实物, 计量单位 shown only for 实物.
    EXPECT_EQ(FzkmGridWidths(1)[3], -1);
    EXPECT_EQ(FzkmGridWidths(1)[4], 60);
    EXPECT_EQ(FzkmGridWidths(4)[5], 150);
    // Width -1 hides a column. Column 8 is hidden for kind 0 but 100 wide for kind 2, so a width
    // has to be looked up by kind and column together.
    EXPECT_EQ(FzkmGridWidths(0)[8], -1);
    EXPECT_EQ(FzkmGridWidths(2)[8], 100);
    // Column 13 holds the ID, as in the card's row above. It has width 0 while the other hidden
    // columns checked here have -1.
    EXPECT_EQ(FzkmGridWidths(3)[13], 0);
}

// The item editor's modify takes an item's fields from its row of the item grid: the stored
// values come back, never the grid's own texts (the reservation, the period of a card).
TEST_F(JcKjFzCoreTest, AnItemsGridRowGivesTheEditorItsStoredFields) {
    std::unique_ptr<DbQuery> items;
    ASSERT_TRUE(OpenQuery(items, kDb,
                          QStringLiteral("select * from fzkmGL where ID in (2, 4, 8) "
                                         "order by ID")));
    struct Case {
        const char* label;
        QStringList cells;
        int kind;
        QString mc, wbMc, dwmc, bz;
        int wb;
    };
    // A row of an item without foreign currency, with 人民币 put into its currency cell. The name
    // must come back in wbMc, yet wb must stay 1, which means no foreign currency.
    QStringList rmb = FzkmGridRow(items->RecordAt(1), 0, 1);
    rmb[3] = QStringLiteral("人民币");
    // Runs after `items` was opened, and the case "foreign currency" below still expects USD from
    // it: an open query keeps the rows it has read. The changed row therefore needs the second
    // query, `unnamed`.
    ASSERT_TRUE(ExecSql(kDb, QStringLiteral("UPDATE fzkmGL SET wbMC = NULL WHERE ID = 4")));
    std::unique_ptr<DbQuery> unnamed;
    ASSERT_TRUE(OpenQuery(unnamed, kDb, QStringLiteral("select * from fzkmGL where ID = 4")));
    // In wb, 0 stands for a foreign currency and 1 for none. Item 4 without its currency name must
    // still come back with wb 0, so the flag cannot be derived from a non-empty wbMc. The short
    // row has just two cells, and the fields beyond its end must come back empty, with wb 1.
    const Case cases[] = {
        {"reserved item", FzkmGridRow(items->RecordAt(1), 0, 1), 0, QStringLiteral("华南公司"),
         QString(), QString(), QString(), 1},
        {"foreign currency", FzkmGridRow(items->RecordAt(2), 0, 2), 0,
         QStringLiteral("中行美元账户"), QStringLiteral("USD"), QString(), QString(), 0},
        {"人民币 is no foreign currency", rmb, 0, QStringLiteral("华南公司"),
         QStringLiteral("人民币"), QString(), QString(), 1},
        {"foreign currency without a name", FzkmGridRow(unnamed->RecordAt(1), 0, 1), 0,
         QStringLiteral("中行美元账户"), QString(), QString(), QString(), 0},
        {"fixed-asset card", FzkmGridRow(items->RecordAt(3), 5, 1), 5, QStringLiteral("办公楼"),
         QString(), QStringLiteral("栋"), QString(), 1},
        {"short row", QStringList{QStringLiteral("1"), QStringLiteral("甲")}, 4,
         QStringLiteral("甲"), QString(), QString(), QString(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const FzkmFields f = FzkmFieldsOfGridRow(c.cells, c.kind);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.mc, c.mc);
        EXPECT_EQ(f.wbMc, c.wbMc);
        EXPECT_EQ(f.dwmc, c.dwmc);
        EXPECT_EQ(f.bz, c.bz);
        EXPECT_EQ(f.wb, c.wb);
        // address and ren are expected empty in each case, also for the fixed-asset card whose row
        // has all 14 cells.
        EXPECT_TRUE(f.address.isEmpty() && f.ren.isEmpty());
    }
}

TEST_F(JcKjFzCoreTest, ItemEditorChecks) {
    struct Case {
        const char* label;
        FzkmFields fields;
        bool accepted;
        QString message;
    };
    const QString dup = QStringLiteral("其它\n\n该辅助科目已经有了，不能再增加！");
    // This name has a trailing blank and bh 2. The case for 户头 below must still be refused as a
    // duplicate, so the check ignores the blank and counts bh 2 among the items of 户头.
    Exec(kDb, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc) VALUES (20, 2, '其它 ')"));
    // Each accepted case is saved, so the later cases see it.
    const std::vector<Case> cases = {
        {"其它 as 单位", Item(4, QStringLiteral("其它")), true, QString()},
        {"其它 as 项目", Item(2, QStringLiteral("其它")), true, QString()},
        {"其它 twice as 单位", Item(4, QStringLiteral("其它")), false, dup},
        {"其它 as 户头 beside a kind-2 item", Item(0, QStringLiteral("其它")), false, dup},
        {"no kind", Item(-1, QStringLiteral("甲")), false,
         QStringLiteral("请选择一个辅助科目类别。")},
        {"no name", Item(3, QString()), false, QStringLiteral("名称不能为空！")},
        {"full-width percent", Item(3, QStringLiteral("提成５％")), true, QString()},
        {"half-width percent", Item(3, QStringLiteral("提成5%")), false,
         QStringLiteral(
             "名称里不要包含　*　%\r否则今后在运行一些地方时可能出错！\r\r( 注：名称中需要 % "
             "时，可用 ％ 替代即可，\r      ％为汉字全角状态下输入的 % )")},
        {"asterisk", Item(3, QStringLiteral("a*b")), false,
         QStringLiteral(
             "名称里不要包含　*　%\r否则今后在运行一些地方时可能出错！\r\r( 注：名称中需要 % "
             "时，可用 ％ 替代即可，\r      ％为汉字全角状态下输入的 % )")},
    };
    // Each case is copied, because CheckFzkmFields takes the fields by pointer and may change
    // them. SaveFzkm then gets the fields as the check left them.
    for (Case c : cases) {
        recorder_.Clear();
        // Mode 0 with ID 0 and an empty old name is an add; the modify tests below pass mode 2
        // with the item's ID and its stored name.
        const bool ok = CheckFzkmFields(kDb, 0, 0, QString(), &c.fields);
        EXPECT_EQ(ok, c.accepted) << c.label;
        if (ok) {
            EXPECT_TRUE(SaveFzkm(kDb, 0, 0, c.fields)) << c.label;
            EXPECT_EQ(recorder_.LastText(), QStringLiteral("保存成功！")) << c.label;
        } else {
            EXPECT_EQ(recorder_.LastText(), c.message) << c.label;
        }
    }
    // Shows how a kind is stored: kind 2 becomes bh 5, kind 3 becomes 6 and kind 4 becomes 7. The
    // row inserted with bh 2 is missing here because SQL compares its trailing blank, unlike the
    // duplicate check.
    EXPECT_EQ(Rows(kDb, QStringLiteral("select bh, mc, sx from fzkmGL where mc in ('其它', "
                                       "'提成５％') order by bh")),
              (QStringList{QStringLiteral("5|其它|0"), QStringLiteral("6|提成５％|0"),
                           QStringLiteral("7|其它|0")}));

    // A foreign currency needs its name; 否 drops a name typed earlier.
    FzkmFields foreign = Item(0, QStringLiteral("欧元户"));
    foreign.wb = 0;
    recorder_.Clear();
    EXPECT_FALSE(CheckFzkmFields(kDb, 0, 0, QString(), &foreign));
    EXPECT_EQ(recorder_.LastText(), QStringLiteral("选择了外币，就必须输入外币名称！"));
    foreign.wb = 1;
    foreign.wbMc = QStringLiteral("EUR");
    // Here the check accepts and also edits: with wb 1 the name EUR is cleared through the
    // pointer, so it cannot reach the save.
    EXPECT_TRUE(CheckFzkmFields(kDb, 0, 0, QString(), &foreign));
    EXPECT_TRUE(foreign.wbMc.isEmpty());
}

TEST_F(JcKjFzCoreTest, RenamingAnItemAsksOnlyWhenItIsUsed) {
    // Item 1 is used by vouchers: renaming asks, No stops.
    FzkmFields used = Item(0, QStringLiteral("华东分公司"));
    // The answer has to be queued before the call, since the question is asked and answered inside
    // CheckFzkmFields.
    recorder_.QueueAnswer(MsgAnswer::No);
    EXPECT_FALSE(CheckFzkmFields(kDb, 2, 1, QStringLiteral("华东公司"), &used));
    EXPECT_EQ(recorder_.LastText(),
              QStringLiteral("将【华东公司】改为【华东分公司】\n\n以前用过的这"
                             "个旧名称也将全部变成改后的名称，确定吗？"));
    recorder_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(CheckFzkmFields(kDb, 2, 1, QStringLiteral("华东公司"), &used));
    EXPECT_TRUE(SaveFzkm(kDb, 2, 1, used));
    // The save writes py anew from the changed name, one letter for each character: 华东分公司 gives
    // hdfgs. The bh stays 1.
    EXPECT_EQ(Rows(kDb, QStringLiteral("select bh, mc, py from fzkmGL where ID = 1")),
              QStringList{QStringLiteral("1|华东分公司|hdfgs")});
    // Item 11 is not used: no question.  A name taken in the kind is refused.
    recorder_.Clear();
    // Item 2 already holds 华南公司 in the same kind. The comparison with all recorded texts shows
    // that the refusal is the one message and that no question about the rename came before it.
    FzkmFields unused = Item(0, QStringLiteral("华南公司"));
    EXPECT_FALSE(CheckFzkmFields(kDb, 2, 11, QStringLiteral("零星客户"), &unused));
    EXPECT_EQ(
        recorder_.Texts(),
        QStringList{QStringLiteral("华南公司\n\n修改后的这个辅助科目已经有了，不能重名了！")});
    // The unchanged name skips the duplicate check, so an old duplicate does not block the save.
    Exec(kDb, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc) VALUES (21, 1, '零星客户')"));
    FzkmFields same = Item(0, QStringLiteral("零星客户"));
    same.bz = QStringLiteral("散户");
    EXPECT_TRUE(CheckFzkmFields(kDb, 2, 11, QStringLiteral("零星客户"), &same));
}

TEST_F(JcKjFzCoreTest, SavingAnItemThatWasDeletedMeanwhileIsNoSuccess) {
    // Another program copy deleted item 11 after the editor read it: the change is refused and
    // no row comes back.
    Exec(kDb, QStringLiteral("DELETE FROM fzkmGL WHERE ID = 11"));
    recorder_.Clear();
    // An UPDATE that matches no row is not an error in SQL, so the save has to find out by itself
    // that the item is gone before it reports success.
    EXPECT_FALSE(SaveFzkm(kDb, 2, 11, Item(0, QStringLiteral("西北新公司"))));
    EXPECT_NE(recorder_.LastText(), QStringLiteral("保存成功！"));
    // Looks for the old ID and for the new name, so it would also find a save that inserted a new
    // row instead of changing the old one.
    EXPECT_EQ(Rows(kDb, QStringLiteral("select mc from fzkmGL where ID = 11 or mc = '西北新公司'")),
              QStringList{});
}

TEST_F(JcKjFzCoreTest, ReservingMovesAnItemFromAnotherAccount) {
    // Each entry is an item's ID, its name and the account it is reserved for now, which is empty
    // for a free item.
    const std::vector<ReservableItem> items = {
        {2, QStringLiteral("华南公司"), QStringLiteral("1122")},
        {3, QStringLiteral("北方钢铁厂"), QStringLiteral("2202")},
        {30, QStringLiteral("同名"), QString()},
        {31, QStringLiteral("同名"), QStringLiteral("2202")},
    };
    // For 2202: 华南公司 ticked (moves from 1122), 北方钢铁厂 unticked (freed); of the two lines
    // 同名 the later (ticked) decides for both items.
    const auto changes = ReservedChanges(items,
                                         {QStringLiteral("华南公司"), QStringLiteral("北方钢铁厂"),
                                          QStringLiteral("同名"), QStringLiteral("同名")},
                                         {true, false, false, true}, QStringLiteral("2202"));
    // Just the differences come back. Item 31 is ticked and already belongs to 2202, so it is
    // missing from the list, while item 30 of the same name was free and is now reserved. An empty
    // code frees the item.
    EXPECT_EQ(changes,
              (std::vector<std::pair<qint64, QString>>{
                  {2, QStringLiteral("2202")}, {3, QString()}, {30, QStringLiteral("2202")}}));
    QString error;
    ASSERT_TRUE(WriteReservedChanges(kDb, changes, &error)) << error.toStdString();
    EXPECT_EQ(
        Rows(kDb, QStringLiteral("select ID, flMC from fzkmGL where ID in (2, 3) order by ID")),
        (QStringList{QStringLiteral("2|2202"), QStringLiteral("3|")}));
    // The line carries the attribute number as text behind the name and 100 blanks, so code and
    // attribute can be read back from the line alone.
    EXPECT_EQ(ReservedKjkmLine(QStringLiteral("1122"), QStringLiteral("应收账款"), 1),
              QStringLiteral("1122                应收账款") + QString(100, QLatin1Char(' ')) +
                  QStringLiteral("1"));
    QString dm;
    int sx = 0;
    // Round trip with 14: an attribute of two digits must survive, so the parser cannot take just
    // the last character.
    ParseReservedKjkmLine(ReservedKjkmLine(QStringLiteral("1601"), QStringLiteral("固定资产"), 14),
                          &dm, &sx);
    EXPECT_EQ(dm, QStringLiteral("1601"));
    EXPECT_EQ(sx, 14);
}

// Adds a second account set, cw2.mdb, in the same folder as the target of the copy. cw1.mdb is the
// source.
class FzkmCopyTest : public JcKjFzCoreTest {
protected:
    // The base SetUp must run first because it sets SysDataDir. Both sets start with the same
    // rows; then the target keeps just the items 1 and 6. Item 40 exists in both sets under one
    // name but with different bh, so a match has to go by name and kind, not by ID.
    void SetUp() override {
        JcKjFzCoreTest::SetUp();
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(SysDataDir + kTarget, &error))
            << error.toStdString();
        Exec(kTarget, QStringLiteral("DELETE FROM fzkmGL WHERE ID NOT IN (1, 6)"));
        Exec(kTarget, QStringLiteral("UPDATE fzkmGL SET mc = '一号项目 ' WHERE ID = 6"));
        Exec(kDb, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc) VALUES (40, 6, '其它')"));
        Exec(kTarget, QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc) VALUES (40, 7, '其它')"));
    }
    // A plain request: onlyWithBalance, year and month keep their defaults. FzkmCopyRefusal
    // accepts it as it is.
    FzkmCopyRequest Request() const {
        FzkmCopyRequest r;
        r.fromDb = kDb;
        r.toDb = kTarget;
        return r;
    }
    const QString kTarget = QStringLiteral("cw2.mdb");
};

TEST_F(FzkmCopyTest, CopiesWhatTheTargetLacksOnce) {
    // Starts at -1, so a count that was never written cannot pass for a result.
    int count = -1;
    QString error;
    ASSERT_TRUE(CopyFzkmFromOtherZt(Request(), &count, &error)) << error.toStdString();
    // 12 source items: 华东公司 (bh 1) is there already; 一号项目 differs by its trailing blank and
    // 其它 by its kind, so both are copied.
    EXPECT_EQ(count, 11);
    EXPECT_EQ(FzkmCopyDoneText(count), QStringLiteral("导入完毕！ 共导入 [ 11 ] 个辅助科目"));
    // The reservation (1122) and the card's fields (6602001 and 4000) travel with the item. 其它 is
    // there twice afterwards, once for each bh.
    EXPECT_EQ(
        Rows(kTarget, QStringLiteral("select bh, mc, flMC, f_kjdm, f_per_per from fzkmGL "
                                     "where mc in ('华南公司', '办公楼', '其它') order by bh")),
        (QStringList{QStringLiteral("1|华南公司|1122||0"), QStringLiteral("6|其它|||0"),
                     QStringLiteral("7|其它|||0"), QStringLiteral("13|办公楼||6602001|4000")}));
    // The copied names are now in the target exactly as in the source, so the same request finds
    // nothing left to copy and still succeeds.
    ASSERT_TRUE(CopyFzkmFromOtherZt(Request(), &count, &error));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FzkmCopyDoneText(count), QStringLiteral("导入完毕！ 共导入 [ 0 ] 个辅助科目"));
}

TEST_F(FzkmCopyTest, RefusalsAndAFailureThatCopiesNothing) {
    FzkmCopyRequest r = Request();
    r.fromDb.clear();
    EXPECT_EQ(FzkmCopyRefusal(r), QStringLiteral("请先选择一个有效的账套！"));
    r.fromDb = kTarget;
    EXPECT_EQ(FzkmCopyRefusal(r), QStringLiteral("不能选择自身账套！"));
    r = Request();
    // With the balance option on, a year without a month is refused, because balances are looked
    // up for one month.
    r.onlyWithBalance = true;
    r.year = QStringLiteral("2024");
    EXPECT_EQ(FzkmCopyRefusal(r), QStringLiteral("请输入年、月"));
    EXPECT_TRUE(FzkmCopyRefusal(Request()).isEmpty());

    // The trigger stops the copy at a single item. SQLite's ABORT undoes just the failing
    // statement, so items inserted by earlier statements disappear only if the whole copy is one
    // transaction.
    Exec(kTarget, QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON fzkmGL WHEN new.mc = "
                                 "'办公楼' BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    const QStringList before = Rows(kTarget, QStringLiteral("select * from fzkmGL order by ID"));
    int count = -1;
    QString error;
    EXPECT_FALSE(CopyFzkmFromOtherZt(Request(), &count, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("injected")));
    EXPECT_EQ(Rows(kTarget, QStringLiteral("select * from fzkmGL order by ID")), before);
}

TEST_F(FzkmCopyTest, WithTheBalanceOptionOnlyItemsWithABalanceAreCopied) {
    // The item balances' saved query ships with every account set.
    ASSERT_TRUE(TableExists(kDb, QStringLiteral("JDY_YM_Kmfz5")))
        << "the saved query JDY_YM_Kmfz5 is not in the blank account set";
    // With an empty target no item is left out for being there already, so the copied names depend
    // on the balances alone.
    Exec(kTarget, QStringLiteral("DELETE FROM fzkmGL"));
    std::unique_ptr<DbQuery> balances;
    // The saved query takes its parameters by position. The last two are the year and the month,
    // and they must equal those of the request below.
    ASSERT_TRUE(OpenQuery(
        balances, kDb, QStringLiteral("select fzdm1, slYE, jeYE from jdy_ym_kmfz5"),
        {QStringLiteral("0"), QStringLiteral("z"), QStringLiteral("2024"), QStringLiteral("3")}));
    QStringList expected;
    for (balances->First(); !balances->Eof(); balances->Next()) {
        // Either balance is enough: an item with a quantity but no amount counts as well.
        if (balances->AsDouble(QStringLiteral("slYE")) != 0 ||
            balances->AsDouble(QStringLiteral("jeYE")) != 0) {
            const QStringList name =
                Rows(kDb, QStringLiteral("select mc from fzkmGL where ID = %1")
                              .arg(balances->AsInt64(QStringLiteral("fzdm1"))));
            // The list to compare with holds each name once, even if the saved query returns
            // several lines for it. A line whose fzdm1 matches no item is skipped.
            if (!name.isEmpty() && !expected.contains(name.front())) {
                expected << name.front();
            }
        }
    }
    // Without this the test would pass when neither side has anything to copy.
    ASSERT_FALSE(expected.isEmpty());
    FzkmCopyRequest r = Request();
    r.onlyWithBalance = true;
    r.year = QStringLiteral("2024");
    r.month = QStringLiteral("3");
    int count = 0;
    QString error;
    ASSERT_TRUE(CopyFzkmFromOtherZt(r, &count, &error)) << error.toStdString();
    // Both lists are sorted because the rows come from a SELECT without an order.
    expected.sort();
    QStringList copied = Rows(kTarget, QStringLiteral("select mc from fzkmGL"));
    copied.sort();
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(count, expected.size());
}

}  // namespace
