// The period-end voucher definitions: the list's cells, numbering, deleting and ordering on the
// shared test account set, the editor's checks on a small chart built here, and the writing of
// each class (one transaction each; a failure injected half-way leaves the tables as they were).

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "accountsets/autovouchers/JcAutoPzCore.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFolders.h"

namespace {

// The fixture account set is created at SysDataDir + kDb, while the chart, the queries and the
// saves below are given only this bare file name.
const QString kDb = QStringLiteral("cw1.mdb");

// A chart of leaf accounts (code, name, category, attribute) and items (id, kind, name).
AutoPzLookups SmallChart() {
    AutoPzLookups l;
    auto acc = [&](const char* dm, const char* mc, int lb, int sx) {
        l.accounts.push_back({QString::fromUtf8(dm), QString::fromUtf8(mc), lb, 0, sx});
    };
    acc("1001", "库存现金", 0, 0);
    acc("1122", "应收账款", 0, 1);
    acc("1002", "银行存款", 0, 2);
    acc("1405", "库存商品", 0, 4);
    acc("1406", "发出商品", 0, 3);
    acc("4103", "本年利润", 2, 0);
    acc("4104", "利润分配", 2, 3);
    acc("5001", "生产成本", 4, 5);
    acc("6001", "主营业务收入", 3, 4);
    acc("6051", "其他业务收入", 3, 0);
    acc("6401", "主营业务成本", 4, 0);
    acc("6602", "管理费用", 5, 0);
    acc("6603", "财务费用", 5, 7);
    acc("1601", "固定资产", 0, 14);
    auto item = [&](qint64 id, int bh, const char* mc) {
        l.items.push_back({id, bh, QString::fromUtf8(mc), QString()});
    };
    item(1, 1, "华东公司");
    item(5, 3, "螺纹钢");
    item(6, 5, "一号项目");
    item(7, 7, "长江公司");
    item(8, 13, "办公楼");
    return l;
}

// Width of the code column in an account entry. The codes of SmallChart have four digits, so 5
// leaves one blank between code and name: "1122 应收账款". The checks must be given the same width the
// entries were built with, or the code is cut out at the wrong place.
constexpr int kWidth = 5;

// Builds the text an account cell holds. The code must be one of SmallChart's, because the
// looked-up account is used without a test; the pointer refers into the local chart and is not
// kept beyond this call.
QString Entry(const char* dm) {
    const AutoPzLookups l = SmallChart();
    const AutoPzAccount* a = l.Account(QString::fromUtf8(dm));
    return AutoPzAccountEntry(a->dm, a->mc, kWidth);
}

// A grid with the given rows: {row, account code, item, debit, credit}.
struct LineCells {
    int row;
    const char* account;
    const char* item;
    const char* jf;
    const char* df;
};
// Fills an empty grid at the given row numbers, leaving the other rows blank, which is how the
// cases make gaps and lines far down. Column 2 takes the account entry, 3 the item, 4 the debit
// formula and 5 the credit formula; column 1, the line's own summary, stays empty.
AutoPzLines Grid(std::initializer_list<LineCells> rows) {
    AutoPzLines lines = EmptyAutoPzLines();
    for (const LineCells& s : rows) {
        // An empty code stays an empty cell and is not looked up; the case with only a 平衡数 in row
        // 9 needs this.
        lines[s.row][2] = *s.account ? Entry(s.account) : QString();
        lines[s.row][3] = QString::fromUtf8(s.item);
        lines[s.row][4] = QString::fromUtf8(s.jf);
        lines[s.row][5] = QString::fromUtf8(s.df);
    }
    return lines;
}

// Ends just before the row number, so a case goes on with its own, as in "1 行的会计科目：", then the
// account entry and the reason, and closes with kHint.
const QString kMismatch = QStringLiteral("会计科目与辅助科目不匹配！\r\n第 ");
const QString kHint = QStringLiteral(
    "\r\n注：如果无法在辅助科目列选择相应的内容，\r\n　　须先再选择会计科目，才能选择对应的辅助科目"
    "！");

}  // namespace

// Runs one grid per rule through CheckCustomLines; an empty message stands for a grid that passes.
TEST(JcAutoPzCheck, CustomLines) {
    const AutoPzLookups chart = SmallChart();
    struct Case {
        const char* name;
        AutoPzLines lines;
        QString message;
    };
    // A line counts when it has both an account and a formula. With rows 1 and 3 filled the count
    // of 2 is enough, so the message is about the gap at row 2; an account without formula in row
    // 2 is the same gap, but after the last counted line it is dropped. 平衡数 is counted per line,
    // not per cell, and over the whole grid: both sides of row 1 make one, while row 1 together
    // with row 9 makes two, although row 9 has no account.
    const Case cases[] = {
        {"two lines pass", Grid({{1, "6602", "", "A1", ""}, {2, "1001", "", "", "平衡数"}}), {}},
        {"one line", Grid({{1, "6602", "", "A1", ""}}),
         QStringLiteral("符合要求的行数只有：1行！至少应该有两行有合法数据！")},
        {"no line", Grid({{1, "6602", "", "", ""}}),
         QStringLiteral("符合要求的行数只有：0行！至少应该有两行有合法数据！")},
        {"rows 1 and 3", Grid({{1, "6602", "", "A1", ""}, {3, "1001", "", "", "A1"}}),
         QStringLiteral("中间不能有空行！\r\n第 2 行是空行！")},
        {"row 2 without formula",
         Grid({{1, "6602", "", "A1", ""}, {2, "1001", "", "", ""}, {3, "1001", "", "", "A1"}}),
         QStringLiteral("中间不能有空行！\r\n第 2 行是空行！")},
        {"trailing account without formula dropped",
         Grid({{1, "6602", "", "A1", ""}, {2, "1001", "", "", "A1"}, {3, "1001", "", "", ""}}),
         {}},
        {"two balancing", Grid({{1, "6602", "", "平衡数", ""}, {2, "1001", "", "", "平衡数"}}),
         QStringLiteral("一份凭证里面最多只能有一个[平衡数]！")},
        {"balancing on both sides of one line counts once",
         Grid({{1, "6602", "", "平衡数", "平衡数"}, {2, "1001", "", "", "A1"}}),
         {}},
        {"balancing beyond the last line counts",
         Grid(
             {{1, "6602", "", "平衡数", ""}, {2, "1001", "", "", "A1"}, {9, "", "", "平衡数", ""}}),
         QStringLiteral("一份凭证里面最多只能有一个[平衡数]！")},
        {"unit account with a project item",
         Grid({{1, "6603", "一号项目", "A1", ""}, {2, "1001", "", "", "A1"}}),
         kMismatch + QStringLiteral("1 行的会计科目：") + Entry("6603") +
             QStringLiteral("\r\n属性为部门、项目或单位，但辅助科目列的内容却不是！请更改。") +
             kHint},
        {"unit account with a unit item",
         Grid({{1, "6603", "长江公司", "A1", ""}, {2, "1001", "", "", "A1"}}),
         {}},
        {"no attribute but an item",
         Grid({{1, "6602", "", "A1", ""}, {2, "1001", "华东公司", "", "A1"}}),
         kMismatch + QStringLiteral("2 行的会计科目：") + Entry("1001") +
             QStringLiteral("\r\n没有属性，但辅助科目列却有内容！不对！请更改。") + kHint},
        {"journal account with a customer passes",
         Grid({{1, "1002", "华东公司", "A1", ""}, {2, "1001", "", "", "A1"}}),
         {}},
        {"goods account without item", Grid({{1, "1405", "", "A1", ""}, {2, "1001", "", "", "A1"}}),
         kMismatch + QStringLiteral("1 行的会计科目：") + Entry("1405") +
             QStringLiteral("\r\n属性为实物或实物数量，但辅助科目列的内容却不是实物！请更改。") +
             kHint},
        {"fixed-asset account with a customer",
         Grid({{1, "1601", "华东公司", "A1", ""}, {2, "1001", "", "", "A1"}}),
         kMismatch + QStringLiteral("1 行的会计科目：") + Entry("1601") +
             QStringLiteral("\r\n属性为固定资产，但辅助科目列的内容却不是固定资产！请更改。") +
             kHint},
    };
    for (const Case& c : cases) {
        // CheckCustomLines changes the grid it is given, as the next test shows, so it works on a
        // copy of the constant case.
        AutoPzLines lines = c.lines;
        EXPECT_EQ(CheckCustomLines(lines, chart, kWidth), c.message) << c.name;
    }
}

// Follows one grid through the check and then through CustomLinesToWrite, in the order a save
// needs: the check trims the cells in place and the second call turns the counted lines into
// records.
TEST(JcAutoPzCheck, CustomLinesTrimmedAndWritten) {
    const AutoPzLookups chart = SmallChart();
    AutoPzLines lines = Grid({{1, "1122", "华东公司", " A1 ", ""}, {2, "1001", "", "", "平衡数"}});
    lines[1][1] = QStringLiteral("  收款 ");
    lines[3][2] = Entry("6602");  // an account without formula after the last line
    ASSERT_EQ(CheckCustomLines(lines, chart, kWidth), QString());
    EXPECT_EQ(lines[1][4], QStringLiteral("A1"));
    const std::vector<AutoPzLine> w =
        CustomLinesToWrite(lines, QStringLiteral("计提税金"), chart, kWidth);
    // Three rows hold an account, but row 3 has no formula, so two records come out. ASSERT stops
    // here on another size, because the lines below index w[0] and w[1].
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].zy1, QStringLiteral("收款"));
    EXPECT_EQ(w[0].kjdm, QStringLiteral("1122"));
    EXPECT_EQ(w[0].fzdm1, 1);
    // Row 2 has no summary of its own and takes the one of the definition, passed in as 计提税金; row
    // 1 keeps its own, without the blanks.
    EXPECT_EQ(w[1].zy1, QStringLiteral("计提税金"));
    // QString compares null and empty text as equal, so this holds for either; the database test
    // further down asks for null explicitly.
    EXPECT_EQ(w[1].jfje, QString());
    EXPECT_EQ(w[1].dfje, QStringLiteral("平衡数"));
}

// Takes CheckCarryOverDef through the choices that can be absent, the mixing of categories, and
// the match of attributes between the target and its sources.
TEST(JcAutoPzCheck, CarryOver) {
    const AutoPzLookups chart = SmallChart();
    // CheckCarryOverDef has no width argument, so its target comes as an entry with a code column
    // of 20, not with the kWidth of the line grid.
    const QString profit =
        AutoPzAccountEntry(QStringLiteral("4103"), QStringLiteral("本年利润"), 20);
    const QString goods =
        AutoPzAccountEntry(QStringLiteral("4104"), QStringLiteral("利润分配"), 20);
    const QString customer =
        AutoPzAccountEntry(QStringLiteral("1122"), QStringLiteral("应收账款"), 20);
    // The message quotes at most 50 characters of the target entry. Here the code column of 20 and
    // the four characters of 利润分配 make 24, so the entry appears whole.
    const QString attrRule =
        QStringLiteral("转入方的会计科目：") + goods.left(50).trimmed() +
        QStringLiteral(
            "\r设置了属性，所以必须满足以下条件：\r\n\r\n1)转出方所有科目的属性与转入方的属性"
            "完全一致；或者：\r\n\r\n2)转入方的属性是[实物]，转出方所有科目的属性是[实物加数量]。");
    // A side or amount of -1 stands for a radio group with nothing chosen, and an empty target for
    // an empty combo box. Sources are plain account codes, not entries.
    struct Case {
        const char* name;
        int side;
        QString target;
        int amount;
        QStringList sources;
        QString message;
    };
    // The first four cases each leave out one choice and have the others right, so only one
    // message can be due. Income 6001 (category 3) clashes with 6602 (5), and 6051 (3) with 6401
    // (4). Target 4103 has attribute 0 and accepts differing sources. Target 4104 has attribute 3:
    // sources with 4 and 3 pass, but a single source with 0 refuses the whole choice even beside a
    // fitting 1405. Target 1122 (attribute 1) accepts the journal account 1002 (attribute 2),
    // although the two numbers differ.
    const Case cases[] = {
        {"no side", -1, profit, 0, {QStringLiteral("6001")}, QStringLiteral("转入方向没有选择！")},
        {"no target", 1, {}, 0, {QStringLiteral("6001")}, QStringLiteral("转入方没有选择！")},
        {"no amount",
         1,
         profit,
         -1,
         {QStringLiteral("6001")},
         QStringLiteral("转出数额没有选择！")},
        {"no source", 1, profit, 0, {}, QStringLiteral("转出方科目必须要勾选至少一个！")},
        {"income with expense",
         1,
         profit,
         0,
         {QStringLiteral("6001"), QStringLiteral("6602")},
         QStringLiteral(
             "不能同时勾选：收入科目和费用（或成本）科目！\r\n\r\n否则结转凭证会不正确！")},
        {"income with cost",
         1,
         profit,
         0,
         {QStringLiteral("6051"), QStringLiteral("6401")},
         QStringLiteral(
             "不能同时勾选：收入科目和费用（或成本）科目！\r\n\r\n否则结转凭证会不正确！")},
        {"target without attribute takes any source",
         0,
         profit,
         0,
         {QStringLiteral("6001"), QStringLiteral("6051"), QStringLiteral("1122")},
         {}},
        {"goods target takes goods with quantity",
         0,
         goods,
         0,
         {QStringLiteral("1405"), QStringLiteral("1406")},
         {}},
        {"goods target refuses no attribute",
         0,
         goods,
         1,
         {QStringLiteral("1405"), QStringLiteral("1001")},
         attrRule},
        {"goods target refuses customer", 0, goods, 2, {QStringLiteral("1122")}, attrRule},
        {"customer target takes journal", 0, customer, 0, {QStringLiteral("1002")}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckCarryOverDef(c.side, c.target, c.amount, c.sources, chart), c.message)
            << c.name;
    }
}

TEST(JcAutoPzCheck, CostOfSalesAndHeader) {
    const AutoPzLookups chart = SmallChart();
    // The valid trio: stock 1405 and income 6001 both have attribute 4, and cost 6401 has none.
    // The checks below swap one account at a time, so that the message can only come from that
    // one.
    const QString s = QStringLiteral("1405"), r = QStringLiteral("6001"),
                  c = QStringLiteral("6401");
    EXPECT_EQ(CheckCostOfSalesDef(s, r, c, chart), QString());
    EXPECT_EQ(CheckCostOfSalesDef(s, {}, c, chart), QStringLiteral("三类科目都必须选择！"));
    // 1406 has attribute 3, goods without quantity, which is not enough for the stock account. In
    // the same way 6051 fails as income with attribute 0, and 6603 fails as cost because 7 is not
    // among 0, 3 and 4.
    EXPECT_EQ(CheckCostOfSalesDef(QStringLiteral("1406"), r, c, chart),
              QStringLiteral("记录商品库存的科目必须是设置了[实物加数量]属性！"));
    EXPECT_EQ(CheckCostOfSalesDef(s, QStringLiteral("6051"), c, chart),
              QStringLiteral("记录销售收入的科目必须是设置了[实物加数量]属性！"));
    EXPECT_EQ(CheckCostOfSalesDef(s, r, QStringLiteral("6603"), chart),
              QStringLiteral(
                  "记录销售成本的科目，其属性必须是以下之一：\r\n没有属性、实物、实物加数量！"));

    std::vector<AutoPzRec> defs(2);
    defs[0].bh = 1;
    defs[0].zy0 = QStringLiteral("期末结转收入");
    defs[1].bh = 2;
    defs[1].zy0 = QStringLiteral("期末结转成本");
    // The second argument is the number of the definition being changed; -1 stands for a new one
    // and matches no definition. Blanks around the summary are ignored, so two blanks count as
    // empty and " 期末结转收入 " as a repeat of definition 1.
    EXPECT_EQ(CheckAutoPzHeader(QStringLiteral("  "), -1, defs),
              QStringLiteral("凭证摘要不能为空！"));
    EXPECT_EQ(CheckAutoPzHeader(QStringLiteral(" 期末结转收入 "), -1, defs),
              QStringLiteral("凭证摘要不能与别的自动凭证的摘要重复！"));
    // The definition being changed keeps its own summary.
    EXPECT_EQ(CheckAutoPzHeader(QStringLiteral("期末结转收入"), 1, defs), QString());
    // Only the definition's own summary is exempt: definition 1 may not take that of definition 2.
    EXPECT_EQ(CheckAutoPzHeader(QStringLiteral("期末结转成本"), 1, defs),
              QStringLiteral("凭证摘要不能与别的自动凭证的摘要重复！"));
}

TEST(JcAutoPzList, GridCells) {
    AutoPzRec rec;
    rec.xh = 3;
    rec.bh = 7;
    rec.LB = QStringLiteral("2");
    rec.zy0 = QStringLiteral("结转本年利润");
    rec.iWhen = 2;
    rec.toKjdm = QStringLiteral("4103");
    rec.toKjfx = 0;
    rec.toUseYe = 1;
    // The seven cells are order, class, summary, time, kind of amount, target with its side, and
    // number. Side 0 reads 借方 and side 1 reads 贷方.
    EXPECT_EQ(AutoPzGridRow(rec),
              (QStringList{QStringLiteral("3"), QStringLiteral("通用结转类"), rec.zy0,
                           QStringLiteral("年末"), QStringLiteral("发生额"),
                           QStringLiteral("4103 的借方"), QStringLiteral("7")}));
    rec.toKjdm = QStringLiteral("3131");
    rec.toKjfx = 1;
    rec.iWhen = 3;
    EXPECT_EQ(AutoPzGridRow(rec).at(5), QStringLiteral("3131 的贷方"));
    EXPECT_EQ(AutoPzGridRow(rec).at(3), QStringLiteral("暂停"));
    // The record still holds target 3131 and an amount kind from the carry-over above, yet both
    // cells are blank, because they are shown by class and not by whether the fields are filled.
    // The time 9 and the class "x" are unknown values, which give an empty cell and not an error.
    rec.LB = QStringLiteral("3");
    rec.iWhen = 9;
    EXPECT_EQ(AutoPzGridRow(rec),
              (QStringList{QStringLiteral("3"), QStringLiteral("计提折旧类"), rec.zy0, QString(),
                           QString(), QString(), QStringLiteral("7")}));
    rec.LB = QStringLiteral("x");
    EXPECT_EQ(AutoPzGridRow(rec).at(1), QString());
}

// ---- on the shared test account set ----

class JcAutoPzDbTest : public ::testing::Test {
protected:
    // Gives each test a fresh account set in a scratch folder. SysDataDir is set before the set is
    // made and the chart loaded, since both depend on it to find the file.
    void SetUp() override {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        QString error;
        ASSERT_TRUE(TestSupport::MakeFixtureAccountSet(SysDataDir + kDb, &error))
            << error.toStdString();
        ASSERT_TRUE(chart_.Load(kDb, &error)) << error.toStdString();
    }
    // Idle connections are dropped while the scratch folder still exists; dir_ is destroyed only
    // with the fixture object, after TearDown.
    void TearDown() override {
        DbDetail::DropIdle();
        ResetProcessState();
    }
    QStringList Rows(const QString& sql, const QVariantList& params = {}) {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, kDb, sql, params)) << q->ErrorText().toStdString();
        return TestSupport::JoinedRows(*q);
    }
    int Count(const QString& sql) { return GetSqlRecordCount(kDb, sql); }
    // Reads the definitions with the list's own query and keeps its order, so front() is the row
    // the list shows first. RecordAt counts from 1.
    std::vector<AutoPzRec> Defs() {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, kDb, kAutoPzMcSql));
        std::vector<AutoPzRec> defs;
        for (int n = 1; n <= q->RecordCount(); ++n) {
            defs.push_back(ReadAutoPzRecord(q->RecordAt(n)));
        }
        return defs;
    }
    // Saves in mode 0, which adds; mode 2, used further down, changes the definition whose number
    // is passed in bh. The number given to the new definition comes back through the same
    // variable. EXPECT is used because gtest's ASSERT macros can only return from a void function.
    int Add(AutoPzDef def) {
        int bh = -1;
        QString error;
        EXPECT_EQ(SaveAutoPzDef(kDb, def, 0, &bh, &error), AutoPzSaveResult::Saved)
            << error.toStdString();
        return bh;
    }
    // A carry-over into the credit side of 4001, with one row in pzAutoDyGL2 per source. Time and
    // amount kind stay at the defaults of AutoPzDef.
    static AutoPzDef CarryOver(const char* zy0, QStringList sources) {
        AutoPzDef def;
        def.lb = 2;
        def.zy0 = QString::fromUtf8(zy0);
        def.fjs = QStringLiteral("0");
        def.toKjdm = QStringLiteral("4001");
        def.toKjfx = 1;
        def.sources = std::move(sources);
        return def;
    }
    static AutoPzDef Depreciation(const char* zy0) {
        AutoPzDef def;
        def.lb = 3;
        def.zy0 = QString::fromUtf8(zy0);
        def.fjs = QStringLiteral("2");
        return def;
    }
    TestSupport::ScratchDir dir_;
    AutoPzLookups chart_;
};

TEST_F(JcAutoPzDbTest, NumbersDeletesAndOrders) {
    EXPECT_EQ(MaxAutoPzBh(Defs()), 0);
    const int a = Add(CarryOver("结转收入", {QStringLiteral("6001")}));
    const int b =
        Add(CarryOver("结转费用", {QStringLiteral("6602001"), QStringLiteral("6602002")}));
    const int c = Add(Depreciation("计提折旧"));
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MaxAutoPzBh(Defs()), 3);

    // The largest number is given again after its definition is deleted; a gap below stays.
    QString error;
    ASSERT_TRUE(DeleteAutoPzDef(kDb, 3, &error)) << error.toStdString();
    // A new number is the largest present plus one. With 3 deleted the largest is 2, so 3 is given
    // again; with 2 deleted the largest is still 3, so the next one below is 4.
    EXPECT_EQ(Add(Depreciation("计提折旧")), 3);
    ASSERT_TRUE(DeleteAutoPzDef(kDb, 2, &error)) << error.toStdString();
    EXPECT_EQ(Count(QStringLiteral("select * from pzAutoDyGL2 where bh = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("select * from pzAutoDyGL2 where bh = 1")), 1);
    EXPECT_EQ(Add(CarryOver("结转费用", {QStringLiteral("6602001")})), 4);

    // Saving the order numbers them 1..n in the order given; a new one comes first (xh 0).
    ASSERT_TRUE(SaveAutoPzOrder(kDb, {4, 1, 3}, &error)) << error.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select bh, xh from pzAutoMcGL2 order by xh")),
              (QStringList{QStringLiteral("4|1"), QStringLiteral("1|2"), QStringLiteral("3|3")}));
    const int d = Add(CarryOver("结转其他", {QStringLiteral("6001")}));
    EXPECT_EQ(Defs().front().bh, d);
    EXPECT_EQ(Defs().front().xh, 0);
}

TEST_F(JcAutoPzDbTest, DeleteIsAllOrNothing) {
    Add(CarryOver("结转费用", {QStringLiteral("6602001"), QStringLiteral("6602002")}));
    QString error;
    // RAISE(ABORT) undoes only the statement it interrupts. If the definition row was already
    // deleted by then, only the rollback of the whole transaction brings it back, which the two
    // counts check.
    ASSERT_TRUE(ExecSql(kDb,
                        QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON pzAutoDyGL2 "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                        {}, &error))
        << error.toStdString();
    EXPECT_FALSE(DeleteAutoPzDef(kDb, 1, &error));
    EXPECT_EQ(Count(QStringLiteral("select * from pzAutoMcGL2")), 1);
    EXPECT_EQ(Count(QStringLiteral("select * from pzAutoDyGL2")), 2);
}

TEST_F(JcAutoPzDbTest, SecondDepreciationRefused) {
    Add(Depreciation("计提折旧"));
    int bh = -1;
    QString error;
    // The summary differs from the first one, so the refusal comes from the class and not from a
    // repeated text. The row read back shows that the first definition is untouched.
    EXPECT_EQ(SaveAutoPzDef(kDb, Depreciation("再计提折旧"), 0, &bh, &error),
              AutoPzSaveResult::SecondDepreciation);
    EXPECT_EQ(Rows(QStringLiteral("select bh, LB, zy0, fjs, bz from pzAutoMcGL2")),
              QStringList{QStringLiteral("1|3|计提折旧|2|0")});
    // A change of the one there is allowed and writes its mode.
    AutoPzDef change = Depreciation("计提折旧");
    // The mode is stored inverted in bz: the default above gives 0, and false gives 1.
    change.zjMode = false;
    change.iWhen = 3;
    bh = 1;
    EXPECT_EQ(SaveAutoPzDef(kDb, change, 2, &bh, &error), AutoPzSaveResult::Saved);
    EXPECT_EQ(Rows(QStringLiteral("select bh, LB, iWhen, bz from pzAutoMcGL2")),
              QStringList{QStringLiteral("1|3|3|1")});
}

TEST_F(JcAutoPzDbTest, CarryOverChangeKeepsTheRowsStillTicked) {
    const int bh =
        Add(CarryOver("结转费用", {QStringLiteral("6602001"), QStringLiteral("6602002")}));
    // A converted row carries an old source side, which a change keeps.
    QString error;
    ASSERT_TRUE(ExecSql(
        kDb, QStringLiteral("UPDATE pzAutoDyGL2 SET fromKjfx = 1 WHERE fromKjdm = '6602001'"), {},
        &error));
    const QStringList before = Rows(QStringLiteral(
        "select id, fromKjdm, fromKjfx from pzAutoDyGL2 where fromKjdm = '6602001'"));
    // Against the stored sources, 6602001 stays, 6602002 goes and 5001001 is new. The same id and
    // fromKjfx afterwards prove that the kept row was not deleted and inserted again, which would
    // lose the old side.
    AutoPzDef change =
        CarryOver("结转费用", {QStringLiteral("6602001"), QStringLiteral("5001001")});
    change.toUseYe = 2;
    int b = bh;
    ASSERT_EQ(SaveAutoPzDef(kDb, change, 2, &b, &error), AutoPzSaveResult::Saved);
    EXPECT_EQ(Rows(QStringLiteral(
                  "select id, fromKjdm, fromKjfx from pzAutoDyGL2 where fromKjdm = '6602001'")),
              before);
    EXPECT_EQ(
        Rows(QStringLiteral("select fromKjdm from pzAutoDyGL2 where bh = ? order by fromKjdm"),
             {bh}),
        (QStringList{QStringLiteral("5001001"), QStringLiteral("6602001")}));
    EXPECT_EQ(Rows(QStringLiteral("select LB, toKjdm, toKjfx, toUseYe, xh from pzAutoMcGL2")),
              QStringList{QStringLiteral("2|4001|1|2|0")});
}

TEST_F(JcAutoPzDbTest, CustomSaveReplacesLinesInOneTransaction) {
    AutoPzDef def;
    def.lb = 0;
    def.zy0 = QStringLiteral("计提城建税");
    def.fjs = QStringLiteral("1");
    def.lines = {{QStringLiteral("计提城建税"),
                  QStringLiteral("6602001"),
                  0,
                  QStringLiteral("JE(2221001002)*0.07"),
                  {}},
                 {QStringLiteral("计提城建税"),
                  QStringLiteral("2221001002"),
                  0,
                  {},
                  QStringLiteral("平衡数")}};
    const int bh = Add(def);
    EXPECT_EQ(
        Rows(QStringLiteral("select zdy_XhInBH, zdy_Kjdm, zdy_jfje is null, zdy_dfje "
                            "from pzAutoDyGL2 where bh = ? order by zdy_XhInBH"),
             {bh}),
        (QStringList{QStringLiteral("1|6602001|0|"), QStringLiteral("2|2221001002|1|平衡数")}));
    const QStringList stored = Rows(QStringLiteral("select * from pzAutoDyGL2"));

    // A change that fails half-way (the second new line refused) leaves the old lines.
    QString error;
    ASSERT_TRUE(
        ExecSql(kDb,
                QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON pzAutoDyGL2 "
                               "WHEN NEW.zdy_XhInBH = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                {}, &error));
    def.zy0 = QStringLiteral("计提城建税2");
    int b = bh;
    EXPECT_EQ(SaveAutoPzDef(kDb, def, 2, &b, &error), AutoPzSaveResult::Failed);
    EXPECT_EQ(Rows(QStringLiteral("select * from pzAutoDyGL2")), stored);
    EXPECT_EQ(Rows(QStringLiteral("select zy0 from pzAutoMcGL2")),
              QStringList{QStringLiteral("计提城建税")});

    // A non-numeric attachment count writes nothing; a vanished definition is not written.
    def.fjs = QStringLiteral("x");
    EXPECT_EQ(SaveAutoPzDef(kDb, def, 0, &b, &error), AutoPzSaveResult::Failed);
    def.fjs = QStringLiteral("0");
    // No definition has the number 99. Mode 2 then fails and does not turn into an insert, so the
    // count stays at 1.
    b = 99;
    EXPECT_EQ(SaveAutoPzDef(kDb, def, 2, &b, &error), AutoPzSaveResult::Failed);
    EXPECT_EQ(Count(QStringLiteral("select * from pzAutoMcGL2")), 1);
}

TEST_F(JcAutoPzDbTest, LookupsOfTheSet) {
    // The code is trimmed before the lookup. 1403 is found by neither field because it has 1403001
    // below it and is no leaf.
    EXPECT_EQ(chart_.LeafAccountField(QStringLiteral(" 1403001 "), QStringLiteral("sx")),
              QStringLiteral("4"));
    EXPECT_EQ(chart_.LeafAccountField(QStringLiteral("1403"), QStringLiteral("sx")), QString());
    EXPECT_EQ(chart_.LeafAccountField(QStringLiteral("1002001"), QStringLiteral("mc")),
              QStringLiteral("银行存款  工商银行"));
    // The second argument picks the direction: 0 turns an id into a name, 1 a name into an id, 2 a
    // name into its kind. An unknown name gives an empty text.
    EXPECT_EQ(chart_.AuxItem(QStringLiteral("5"), 0), QStringLiteral("螺纹钢"));
    EXPECT_EQ(chart_.AuxItem(QStringLiteral("螺纹钢"), 1), QStringLiteral("5"));
    EXPECT_EQ(chart_.AuxItem(QStringLiteral("办公楼"), 2), QStringLiteral("13"));
    EXPECT_EQ(chart_.AuxItem(QStringLiteral("无此项"), 2), QString());
    // The argument is an account attribute, not an item kind: 14 yields 办公楼, whose kind is 13 as
    // read above.
    EXPECT_EQ(chart_.ItemNamesFor(14),
              (QStringList{QStringLiteral("办公楼"), QStringLiteral("货车")}));
}
