// The saved queries of account names, lists and selections on the shared test account set: full
// names of the leaf accounts, the item lists, the code ranges, the balance side of rows whose
// account is missing, the opening rows split by side, and the annotated voucher-line listing.

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include "books/tests/BookQueryTestHelpers.h"

namespace {

using BookTest::Chart;
using BookTest::One;
using BookTest::Under;

// Runs the saved queries of an account-set database and compares their rows, as text joined with
// bars and with NULL written out, to expected lists. Several tests first change the set through
// set_.Exec, so the order of statements within a test matters: later queries see the earlier
// changes. The fixture object and its set_ are built anew for each test. The last two tests make a
// set of their own, one to check that its vouchers and opening balances agree, the other to enter
// it in a copy of the system database.
class AccountQueriesTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a set that could not be built.
    void SetUp() override { ASSERT_TRUE(set_.Ok()); }

    // With no column names the line holds the select's own columns; otherwise it holds the named
    // ones in the order given, which lets a test pick a few fields out of a "select *".
    QStringList Rows(const QString& sql, const QVariantList& params = {},
                     const QStringList& columns = {}) {
        return set_.Rows(sql, params, columns);
    }

    BookTest::AccountSetFolder set_;
};

// The name is built from level 1 down to the leaf. For 1002001 that is 银行存款, two blanks, 工商银行,
// while the input codes py and wb are joined without a gap: "yhck" and "gsyh" give "yhckgsyh".
TEST_F(AccountQueriesTest, FullNamesJoinTheLevelsWithTwoBlanks) {
    EXPECT_EQ(Rows(QStringLiteral("select dm, mc, py, wb, jc, lb, fx, sx, hb, dj from kjkmEndALL "
                                  "order by dm")),
              (QStringList{
                  QStringLiteral("1001|库存现金|kcxj|ydgq|1|0|0|0|1|0"),
                  QStringLiteral("1002001|银行存款  工商银行|yhckgsyh|qtdfauqt|2|0|0|2|1|0"),
                  QStringLiteral("1002002001|银行存款  外币存款  中国银行美元户|"
                                 "yhckwbckzgyhmyh|qtdfqtdfklqtufy|3|0|0|1|1|1"),
                  QStringLiteral("1122|应收账款|yszk|ynmf|1|0|0|1|0|0"),
                  QStringLiteral("1403001|原材料  钢材|yclgc|dsoqs|2|0|0|4|0|0"),
                  QStringLiteral("1601|固定资产|gdzc|lpuu|1|0|0|14|0|0"),
                  QStringLiteral("1602|累计折旧|ljzj|lyrh|1|0|1|13|0|0"),
                  QStringLiteral("2202|应付账款|yfzk|ywmf|1|1|1|1|0|0"),
                  QStringLiteral("2221001001|应交税费  应交增值税  进项税额|yjsfyjzzsjxse|"
                                 "yutxyufwtfatp|3|1|0|0|0|0"),
                  QStringLiteral("2221001002|应交税费  应交增值税  销项税额|yjsfyjzzsxxse|"
                                 "yutxyufwtqatp|3|1|1|0|0|0"),
                  QStringLiteral("4001|实收资本|sszb|pnus|1|2|1|0|0|0"),
                  QStringLiteral("5001001|生产成本  直接材料|sccbzjcl|tudsfrso|2|4|0|5|0|0"),
                  QStringLiteral("6001|主营业务收入|zyywsr|yaotnt|1|3|1|0|0|0"),
                  QStringLiteral("6602001|管理费用  折旧费|glfyzjf|tgxerhx|2|5|0|0|0|0"),
                  QStringLiteral("6602002|管理费用  办公费|glfybgf|tgxelwx|2|5|0|6|0|0"),
              }));
    // Pins the names and the order of the columns, which the selects by name above would not
    // notice changing.
    EXPECT_EQ(
        set_.Columns(QStringLiteral("select * from kjkmEndALL")),
        (QStringList{"dm", "mc", "py", "wb", "jc", "lb", "fx", "sx", "hb", "dj", "flMc", "bz"}));
}

TEST_F(AccountQueriesTest, AMissingAncestorAddsNothingButItsSeparator) {
    // A leaf whose level-2 account is missing keeps the blanks of that level; a leaf without a
    // level-1 account starts with its own name.  Nothing trails.
    set_.Exec(QStringLiteral("delete from kjkmGL where dm = '1002002'"));
    // A level-2 leaf without an account 9901 above it; its separator would come first in the name,
    // and the expected row shows no leading blanks.
    set_.Exec(
        QStringLiteral("insert into kjkmGL (dm, mc, py, wb, jc, mj) values "
                       "('9901001', '孤立科目', 'glkm', 'bgtu', 2, 1)"));
    EXPECT_EQ(Rows(QStringLiteral("select dm, mc, py, wb from kjkmEndALL "
                                  "where dm in ('1002002001', '9901001') order by dm")),
              (QStringList{
                  QStringLiteral("1002002001|银行存款    中国银行美元户|yhckzgyhmyh|qtdfklqtufy"),
                  QStringLiteral("9901001|孤立科目|glkm|bgtu"),
              }));
}

// The full names as the plain definition gives them: every account of level i whose code begins
// the leaf's code (compared without regard to the case of A to Z), at every level.
constexpr char kFullNamesByPrefix[] = R"SQL(
WITH r1 AS (SELECT a.dm, b.mc AS m FROM km0j a LEFT JOIN km1j b ON left(a.dm, len(b.dm)) = b.dm),
     r2 AS (SELECT a.dm, concat(a.m, '  ', b.mc) AS m FROM r1 a
            LEFT JOIN km2j b ON left(a.dm, len(b.dm)) = b.dm),
     r3 AS (SELECT a.dm, concat(a.m, '  ', b.mc) AS m FROM r2 a
            LEFT JOIN km3j b ON left(a.dm, len(b.dm)) = b.dm),
     r4 AS (SELECT a.dm, concat(a.m, '  ', b.mc) AS m FROM r3 a
            LEFT JOIN km4j b ON left(a.dm, len(b.dm)) = b.dm),
     r5 AS (SELECT a.dm, concat(a.m, '  ', b.mc) AS m FROM r4 a
            LEFT JOIN km5j b ON left(a.dm, len(b.dm)) = b.dm),
     r6 AS (SELECT a.dm, concat(a.m, '  ', b.mc) AS m FROM r5 a
            LEFT JOIN km6j b ON left(a.dm, len(b.dm)) = b.dm),
     r7 AS (SELECT a.dm, concat(a.m, '  ', b.mc) AS m FROM r6 a
            LEFT JOIN km7j b ON left(a.dm, len(b.dm)) = b.dm),
     r8 AS (SELECT a.dm, concat(a.m, '  ', b.mc) AS m FROM r7 a
            LEFT JOIN km8j b ON left(a.dm, len(b.dm)) = b.dm)
SELECT dm, trim(m) AS mc FROM r8 ORDER BY dm, mc
)SQL";

// The reference query starts from the leaves in km0j and left-joins one level after another,
// adding two blanks and the name each time, then trims the result. A level without a match adds
// just the blanks, and a level with two matches doubles the leaf's rows. kjkmEndALL has to agree
// in both respects.
TEST_F(AccountQueriesTest, FullNamesTakeEveryLevelAccountThatBeginsTheCode) {
    // Charts a code rule does not hold to: the names found through the index on the code must
    // be those of the plain comparison of every account with every leaf.
    const struct {
        const char* label;
        const char* sql;
    } cases[] = {
        {"codes of two lengths on one level",
         "insert into kjkmGL (dm, mc, jc, mj) values ('10029', '短码分组', 2, 0), "
         "('10029001', '短码明细', 3, 1), ('1002003', '长码分组', 2, 0), "
         "('1002003001', '长码明细', 3, 1)"},
        {"letters in codes of another case",
         "insert into kjkmGL (dm, mc, jc, mj) values ('AB01', '字母科目', 1, 0), "
         "('ab01X', '小写明细', 2, 1)"},
        {"two accounts of one level begin the code",
         "insert into kjkmGL (dm, mc, jc, mj) values ('6602', '重复一级', 1, 0)"},
        {"a leaf deeper than its chart",
         "insert into kjkmGL (dm, mc, jc, mj) values ('6602002001', '三级', 3, 0), "
         "('6602002001001', '四级', 4, 0), ('6602002001001001', '五级', 5, 1)"},
        {"an empty code", "insert into kjkmGL (dm, mc, jc, mj) values ('', '空代码', 1, 0)"},
    };
    // The inserts add up: nothing is taken back between cases, so each comparison also covers the
    // odd codes of the cases before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        set_.Exec(QString::fromUtf8(c.sql));
        // One leaf can have several names here, so both sides are sorted by code and then by name;
        // sorting by code alone would leave the order of those rows open.
        EXPECT_EQ(Rows(QStringLiteral("select dm, mc from kjkmEndALL order by dm, mc")),
                  Rows(QString::fromLatin1(kFullNamesByPrefix)));
    }
    // An empty code begins every code, so 10029001 has two level-1 matches, 1002 and the empty
    // one, and therefore more than one row. That is why the list is searched for the row instead
    // of being compared as a whole.
    EXPECT_TRUE(Rows(QStringLiteral("select dm, mc from kjkmEndALL where dm = '10029001'"))
                    .contains(QStringLiteral("10029001|空代码  短码分组  短码明细")));
}

TEST_F(AccountQueriesTest, PickerListNamesTheAttribute) {
    // These three updates bring in attributes that the chart otherwise lacks: 3 and 7, which have
    // a name, and 9, which has none.
    set_.Exec(QStringLiteral("update kjkmGL set sx = 3 where dm = '6602001'"));
    set_.Exec(QStringLiteral("update kjkmGL set sx = 7 where dm = '4001'"));
    set_.Exec(QStringLiteral("update kjkmGL set sx = 9 where dm = '6001'"));
    // An attribute without a name, such as 0 or 9, gives an empty text and not NULL, so the row
    // stays in the list with a blank sx1.
    EXPECT_EQ(Rows(QStringLiteral("select * from kjkmEndALL_sx"), {}, {"dm", "sx", "sx1"}),
              (QStringList{
                  QStringLiteral("1001|0|"),
                  QStringLiteral("1002001|2|日记账"),
                  QStringLiteral("1002002001|1|户头"),
                  QStringLiteral("1122|1|户头"),
                  QStringLiteral("1403001|4|实物加数量"),
                  QStringLiteral("1601|14|固定资产原值"),
                  QStringLiteral("1602|13|固定资产折旧"),
                  QStringLiteral("2202|1|户头"),
                  QStringLiteral("2221001001|0|"),
                  QStringLiteral("2221001002|0|"),
                  QStringLiteral("4001|7|单位"),
                  QStringLiteral("5001001|5|项目"),
                  QStringLiteral("6001|9|"),
                  QStringLiteral("6602001|3|实物"),
                  QStringLiteral("6602002|6|部门"),
              }));
    EXPECT_EQ(set_.Columns(QStringLiteral("select * from kjkmEndALL_sx")),
              (QStringList{"dm", "py", "wb", "mc", "sx1", "jc", "lb", "fx", "sx"}));
}

// The query takes the kind first and the account second. Items 1 and 11 come back for all three
// accounts asked with kind 1, as they are reserved to none, while 2, 3 and 4 each appear under one
// account. Pinyin order puts 二号项目 (er) before 一号项目 (yi), which plain character codes would turn
// round.
TEST_F(AccountQueriesTest, ItemsOfAKindForAnAccount) {
    // Items reserved to the account or to none (Null or empty flMC), by name in pinyin order.
    const struct {
        const char* kind;
        const char* account;
        QStringList rows;  // id|bh1|mc
    } cases[] = {
        {"1",
         "1122",
         {"1|户头[或日记账]|华东公司", "2|户头[或日记账]|华南公司", "11|户头[或日记账]|零星客户"}},
        {"1",
         "2202",
         {"3|户头[或日记账]|北方钢铁厂", "1|户头[或日记账]|华东公司",
          "11|户头[或日记账]|零星客户"}},
        {"1",
         "1002002001",
         {"1|户头[或日记账]|华东公司", "11|户头[或日记账]|零星客户",
          "4|户头[或日记账]|中行美元账户"}},
        {"3", "1403001", {"5|实物[或加数量]|螺纹钢"}},
        {"5", "5001001", {"7|项目|二号项目", "6|项目|一号项目"}},
        {"6", "6602002", {"10|部门|财务部"}},
        {"13", "1601", {"8|固定资产|办公楼", "9|固定资产|货车"}},
        {"7", "1001", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.account);
        EXPECT_EQ(Rows(QStringLiteral("select * from fzkmGL_sx_1bh1kj"),
                       {QString::fromLatin1(c.kind), QString::fromLatin1(c.account)},
                       {"id", "bh1", "mc"}),
                  c.rows);
    }
    // The query has two parameters, so values are needed even to read its column names.
    EXPECT_EQ(set_.Columns(QStringLiteral("select * from fzkmGL_sx_1bh1kj"),
                           {QStringLiteral("1"), QStringLiteral("1122")}),
              (QStringList{"py", "wb", "mc", "bh1", "bh", "id", "sx", "flMC"}));
}

TEST_F(AccountQueriesTest, EveryItemByKindAndName) {
    // Adds the kinds that the set has no item for: 2, 4 and 14, which share a heading with 1, 3
    // and 13, then 7 with its own heading and 0 with none.
    set_.Exec(
        QStringLiteral("insert into fzkmGL (ID, bh, mc) values (20, 2, '日记户'), "
                       "(21, 4, '钢板'), (22, 14, '机床'), (23, 7, '外单位'), "
                       "(24, 0, '未分类')"));
    // Sorting goes by the number bh and not by the heading: item 20 of kind 2 follows all items of
    // kind 1, although both kinds show the same bh1. Within a kind the names are in pinyin order.
    EXPECT_EQ(Rows(QStringLiteral("select * from fzkmGL_sx_all"), {}, {"id", "bh", "bh1"}),
              (QStringList{
                  "24|0|",
                  "3|1|户头[或日记账]",
                  "1|1|户头[或日记账]",
                  "2|1|户头[或日记账]",
                  "11|1|户头[或日记账]",
                  "4|1|户头[或日记账]",
                  "20|2|户头[或日记账]",
                  "5|3|实物[或加数量]",
                  "21|4|实物[或加数量]",
                  "7|5|项目",
                  "6|5|项目",
                  "10|6|部门",
                  "23|7|单位",
                  "8|13|固定资产",
                  "9|13|固定资产",
                  "22|14|固定资产",
              }));
}

// Checks which accounts a range of codes reaches, separately for voucher lines and opening
// balances. Under a group code the accounts below it answer: 1002 gives 1002001 and 1002002001.
// The two lists can differ, as 1601 has an opening balance in 2023 but no voucher line, and a year
// without data gives two empty lists.
TEST_F(AccountQueriesTest, CodeRanges) {
    const struct {
        QVariantList params;
        QStringList lineCodes;
        QStringList openingCodes;
    } cases[] = {
        {One(QStringLiteral("1001"), 2023), {"1001"}, {"1001"}},
        {Under(QStringLiteral("1002"), 2023), {"1002001", "1002002001"}, {"1002001", "1002002001"}},
        {Under(QStringLiteral("1002002"), 2023), {"1002002001"}, {"1002002001"}},
        {Under(QStringLiteral("1001"), 2024), {"1001"}, {"1001"}},
        {Under(QStringLiteral("1601"), 2023), {}, {"1601"}},
        {Chart(2023),
         {"1001", "1002001", "1002002001", "1122", "1403001", "1602", "2202", "2221001001",
          "2221001002", "5001001", "6001", "6602001", "6602002"},
         {"1001", "1002001", "1002002001", "1122", "1403001", "1601", "1602", "2202", "4001"}},
        {Chart(2025), {}, {}},
    };
    for (const auto& c : cases) {
        // The trace names a case by its first two parameters, so each parameter list must hold at
        // least two values.
        SCOPED_TRACE(c.params.front().toString().toStdString() + " " +
                     c.params.at(1).toString().toStdString());
        EXPECT_EQ(
            Rows(QStringLiteral("select distinct kjdm from _1km1y_pzGL order by kjdm"), c.params),
            c.lineCodes);
        EXPECT_EQ(
            Rows(QStringLiteral("select distinct kjdm from _1km1y_yeGL order by kjdm"), c.params),
            c.openingCodes);
    }
    // The distinct codes above would hide a lost or doubled line; the plain count does not.
    EXPECT_EQ(set_.Rows(QStringLiteral("select count(*) from _1km1y_pzGL"), Chart(2023)),
              QStringList{QStringLiteral("37")});
}

TEST_F(AccountQueriesTest, RowsOfAMissingAccountHaveNoSideAndCountAsCredit) {
    // Account 1999 is not in the chart. Both inserts use it, one as a voucher line with a debit of
    // 50, the other as an opening row with a balance of 500 and a quantity of 4.
    set_.Exec(
        QStringLiteral("insert into pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, jfJE) "
                       "values (2023, 4, 30, 9, 1, '错科目', '1999', 50)"));
    set_.Exec(
        QStringLiteral("insert into yeGL (year, month, kjdm, fzdm1, ncJE, JE, ncSL, SL) "
                       "values (2023, 4, '1999', 0, 400, 500, 3, 4)"));
    // One select serves three queries. The row has to survive with kjfx as NULL; an inner join to
    // the chart would drop it.
    const QString sql = QStringLiteral("select kjdm, kjfx from %1 order by kjdm");
    EXPECT_EQ(Rows(sql.arg(QStringLiteral("_1km1yx_pzGL")), Under(QStringLiteral("19"), 2023)),
              QStringList{QStringLiteral("1999|NULL")});
    EXPECT_EQ(Rows(sql.arg(QStringLiteral("_1km1yx_pzGL1")), Under(QStringLiteral("19"), 2023)),
              QStringList{QStringLiteral("1999|NULL")});
    EXPECT_EQ(Rows(sql.arg(QStringLiteral("_1km1yx_yeGL")), Under(QStringLiteral("19"), 2023)),
              QStringList{QStringLiteral("1999|NULL")});
    // With no side known, the figures go to the credit columns: the balance 500 to dfje1, the
    // quantity 4 to dfsl1, and the year-start values 400 and 3 to ncdfje1 and ncdfsl1. The debit
    // columns hold 0, not NULL.
    EXPECT_EQ(Rows(QStringLiteral("select kjfx, jfje1, dfje1, jfsl1, dfsl1, ncjfje1, ncdfje1, "
                                  "ncjfsl1, ncdfsl1 from yeGL2x"),
                   Under(QStringLiteral("19"), 2023)),
              QStringList{QStringLiteral("NULL|0|500|0|4|0|400|0|3")});
    EXPECT_EQ(Rows(QStringLiteral("select kjfx, jfje, dfje, ncjfje, ncdfje from yeGL4y"),
                   Under(QStringLiteral("19"), 2023)),
              QStringList{QStringLiteral("NULL|0|500|0|400")});
    // The general ledger has no first-level account for it; the detail ledger is credit-sided.
    EXPECT_EQ(Rows(QStringLiteral("select flag, jfje, dfje, yeje from ZbmxA13 where flag < 8 "
                                  "order by flag, pzh"),
                   One(QStringLiteral("1999"), 2023)),
              (QStringList{QStringLiteral("1|0|0|500"), QStringLiteral("3|50|0|450")}));
    // A query that starts from the first-level accounts finds nothing to begin with, although
    // lines and an opening row exist.
    EXPECT_TRUE(Rows(QStringLiteral("select * from Zbzz13"), Under(QStringLiteral("1999"), 2023))
                    .isEmpty());
}

TEST_F(AccountQueriesTest, OpeningRowsSplitByBalanceSide) {
    // A second opening row of 1001 in the same month and item is summed into one.
    set_.Exec(
        QStringLiteral("insert into yeGL (year, month, kjdm, fzdm1, ncJE, jfjeLJ, JE) "
                       "values (2023, 4, '1001', 0, 10, 1, 11)"));
    const QStringList columns{"kjdm", "fzdm1", "kjfx", "ncjfje", "ncdfje", "jfjeLJ1", "dfjeLJ1",
                              "jfje", "dfje",  "jfsl", "dfsl",   "ncjfsl", "ncdfsl"};
    // The figures follow the side in kjfx. For the debit account 1403001, 40000 - 8000 leaves
    // 32000 in jfje; for the credit account 2202, 30000 - 10000 + 5000 leaves 25000 in dfje. The
    // column of the other side is 0.
    EXPECT_EQ(Rows(QStringLiteral("select * from yeGL4y where kjdm in ('1001', '1403001', "
                                  "'1602', '2202') order by kjdm, fzdm1"),
                   Chart(2023), columns),
              (QStringList{
                  QStringLiteral("1001|0|0|5010|0|3001|2000|6011|0|0|0|0|0"),
                  QStringLiteral("1403001|5|0|40000|0|0|8000|32000|0|8|0|10|0"),
                  QStringLiteral("1602|9|1|0|30000|0|3000|0|33000|0|0|0|0"),
                  QStringLiteral("2202|3|1|0|30000|10000|5000|0|25000|0|0|0|0"),
              }));
    // A negative balance stays on its own side.
    EXPECT_EQ(
        Rows(QStringLiteral("select jfje, dfje from yeGL4y"), One(QStringLiteral("2202"), 2024)),
        QStringList{QStringLiteral("0|-5634")});
    EXPECT_EQ(set_.Columns(QStringLiteral("select * from yeGL4y"), Chart(2023)),
              (QStringList{"year", "month", "kjdm", "fzdm1", "kjfx", "kjsx", "ncjfje", "ncdfje",
                           "jfjeLJ1", "dfjeLJ1", "jfje", "dfje", "ncjfsl", "ncdfsl", "jfslLJ1",
                           "dfslLJ1", "jfsl", "dfsl"}));
}

TEST_F(AccountQueriesTest, VoucherLineListing) {
    const QString kOrder = QStringLiteral("order by year, month, pzh, XhinPzh");
    // An item number of 0 matches no item, so its name is NULL. On the 1602 lines the item exists
    // but has no reserved account, so fzkmFLMC is empty instead. The three flags come out as the
    // words 是 and 否.
    EXPECT_EQ(
        Rows(QStringLiteral("select * from A4 where month = 4 and pzh >= 4 ") + kOrder, Chart(2023),
             {"month", "pzh", "XhinPzh", "kjdm", "kjkmMc", "fzdm1", "fzkmmc1", "fzkmFLMC", "fzdm2",
              "fzkmmc2", "jfJE", "dfJE", "IsAuto1", "IsCheck1", "IsJZ1"}),
        (QStringList{
            QStringLiteral("4|4|1|1002001|银行存款  工商银行|0|NULL|NULL|1|华东公司|5000|0|"
                           "否|是|是"),
            QStringLiteral("4|4|2|1122|应收账款|1|华东公司|NULL|0|NULL|0|5000|否|是|是"),
            QStringLiteral("4|5|1|6602001|管理费用  折旧费|0|NULL|NULL|0|NULL|5000|0|"
                           "是|是|是"),
            QStringLiteral("4|5|2|1602|累计折旧|8|办公楼||0|NULL|0|4000|是|是|是"),
            QStringLiteral("4|5|3|1602|累计折旧|9|货车||0|NULL|0|1000|是|是|是"),
        }));
    // Ordered by year, month, voucher and line; a line whose code is not a leaf has no name.
    set_.Exec(
        QStringLiteral("insert into pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, dfJE) "
                       "values (2023, 6, 20, 5, 0, '错科目', '1002', 1)"));
    // The unnamed line stays in the listing with NULL as its name; dropping it would hide a
    // posting to a wrong code.
    EXPECT_EQ(
        Rows(QStringLiteral("select * from A4 ") + kOrder, Under(QStringLiteral("1002"), 2023),
             {"month", "pzh", "XhinPzh", "kjdm", "kjkmMc"}),
        (QStringList{
            QStringLiteral("4|1|2|1002001|银行存款  工商银行"),
            QStringLiteral("4|4|1|1002001|银行存款  工商银行"),
            QStringLiteral("6|2|1|1002002001|银行存款  外币存款  中国银行美元户"),
            QStringLiteral("6|5|0|1002|NULL"),
            QStringLiteral("6|5|1|1002001|银行存款  工商银行"),
            QStringLiteral("6|5|2|1002002001|银行存款  外币存款  中国银行美元户"),
            QStringLiteral("9|1|2|1002001|银行存款  工商银行"),
            QStringLiteral("12|2|1|1002001|银行存款  工商银行"),
        }));
    // No line in the year: every listing is empty.
    for (const char* query : {"A1", "A2", "A3", "A4"}) {
        EXPECT_TRUE(Rows(QStringLiteral("select * from ") + QString::fromLatin1(query), Chart(2025))
                        .isEmpty())
            << query;
    }
    QStringList a4 = set_.Columns(QStringLiteral("select * from A4"), Chart(2023));
    EXPECT_EQ(
        a4, (QStringList{"id",      "year",     "month",   "day",      "pzh",    "XhinPzh", "fjs",
                         "zy",      "kjdm",     "kjsx",    "fzdm1",    "fzdm2",  "fzsx",    "qtxx1",
                         "qtxx2",   "jfSL",     "jfDJ",    "jfJE",     "dfSL",   "dfDJ",    "dfJE",
                         "IsAuto1", "IsCheck1", "IsJZ1",   "zdRen",    "shRen",  "jzRen",   "zgRen",
                         "bz",      "kjkmMc",   "fzkmmc1", "fzkmFLMC", "fzkmmc2"}));
}

TEST_F(AccountQueriesTest, UseLists) {
    // These are the seven group accounts of the chart. Together with the 15 accounts in use they
    // make up all 22, so no account is in both lists or in neither.
    const QStringList unused{"1002", "1002002", "1403", "2221", "2221001", "5001", "6602"};
    EXPECT_EQ(Rows(QStringLiteral("select dm from kjkmNotUse order by dm")), unused);
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from kjkmIsUse")),
              QStringList{QStringLiteral("15")});
    // Item 11 is the one item out of eleven that nothing refers to; the next check lists the other
    // ten.
    EXPECT_EQ(Rows(QStringLiteral("select id from fzkmNotUse order by id")),
              QStringList{QStringLiteral("11")});
    EXPECT_EQ(Rows(QStringLiteral("select id from fzkmIsUse order by id")),
              (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // A line without a code changes neither list.
    set_.Exec(
        QStringLiteral("insert into pzGL (year, month, pzh, kjdm, fzdm1, fzdm2) values "
                       "(2023, 4, 9, NULL, NULL, NULL)"));
    EXPECT_EQ(Rows(QStringLiteral("select dm from kjkmNotUse order by dm")), unused);
    EXPECT_EQ(Rows(QStringLiteral("select id from fzkmNotUse order by id")),
              QStringList{QStringLiteral("11")});
}

TEST_F(AccountQueriesTest, LeafAndLevelLists) {
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from km0j")), QStringList{"15"});
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from kjkmEnd")), QStringList{"15"});
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from kjkmEndNot")), QStringList{"7"});
    // Levels 1 to 3 hold 12 + 7 + 3 = 22 accounts, the same as the 15 leaves and 7 groups counted
    // above. Levels 4 to 8 must exist as queries and answer with 0.
    const int perLevel[] = {12, 7, 3, 0, 0, 0, 0, 0};
    for (int level = 1; level <= 8; ++level) {
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from km%1j").arg(level)),
                  QStringList{QString::number(perLevel[level - 1])})
            << level;
    }
    // The two parameters are the lower and upper end of the range. As "z" sorts after the digits,
    // "2221z" lies behind every code that continues 2221 with digits, and 2221 itself is included.
    EXPECT_EQ(Rows(QStringLiteral("select dm from _1km_kjkmGL order by dm"),
                   {QStringLiteral("2221"), QStringLiteral("2221z")}),
              (QStringList{"2221", "2221001", "2221001001", "2221001002"}));
}

}  // namespace

namespace {

// Guards the data that the other expectations rest on. A change to the shared set that unbalances
// a voucher or an opening shows up here first, and not as odd totals in a ledger test.
TEST(AccountSetFixtureTest, EveryVoucherAndEveryYearsOpeningBalances) {
    BookTest::AccountSetFolder set;
    ASSERT_TRUE(set.Ok());
    // Both sums are rounded to cents before they are compared, so the leftovers of floating-point
    // addition do not count as a difference. The query lists the offending vouchers, and none may
    // come back.
    EXPECT_EQ(set.Rows(QStringLiteral("select year, month, pzh from pzGL group by year, month, pzh "
                                      "having round(sum(jfJE), 2) <> round(sum(dfJE), 2)")),
              QStringList());
    // A voucher number starts again each month, so a voucher is identified by year, month and
    // number together.
    EXPECT_EQ(set.Rows(QStringLiteral("select count(*) from (select distinct year, month, pzh "
                                      "from pzGL)")),
              QStringList{QStringLiteral("18")});
    // Debit-side balances equal credit-side balances at the start month and at each year's start.
    for (int year : {2023, 2024}) {
        EXPECT_EQ(set.Rows(QStringLiteral("select round(sum(jfje), 2), round(sum(dfje), 2), "
                                          "round(sum(ncjfje), 2), round(sum(ncdfje), 2) "
                                          "from yeGL4y"),
                           Chart(year)),
                  QStringList{year == 2023 ? QStringLiteral("1466000|1466000|448000|448000")
                                           : QStringLiteral("1465000.56|1465000.56|"
                                                            "1465000.56|1465000.56")})
            << year;
    }
}

}  // namespace

namespace {

TEST(AccountSetFixtureTest, RegistersInTheSystemDatabase) {
    BookTest::AccountSetFolder set;
    ASSERT_TRUE(set.Ok());
    const QString sys = SysDataDir + QStringLiteral("cwSys.mdb");
    // QFile::copy does not overwrite, so this also fails if a file of that name is already there.
    ASSERT_TRUE(QFile::copy(TestSupport::ShippedDatabase(QStringLiteral("cwSys.mdb")), sys));
    // A copy takes over the permissions of its source; a write-protected source would otherwise
    // make the registration below fail.
    QFile::setPermissions(sys, QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    ASSERT_TRUE(TestSupport::RegisterFixtureAccountSet(sys, 1, &error)) << error.toStdString();
    std::unique_ptr<DbQuery> q;
    ASSERT_TRUE(OpenQuery(q, QStringLiteral("cwSys.mdb"),
                          QStringLiteral("select * from ztGL where ID = 1")));
    // The fields below are read from the current row, so the test stops here unless exactly one
    // row was found.
    ASSERT_EQ(q->RecordCount(), 1);
    const TestSupport::FixtureAccountSetInfo info;
    EXPECT_EQ(q->AsString(QStringLiteral("dbname")), QStringLiteral("cw1.mdb"));
    EXPECT_EQ(q->AsString(QStringLiteral("mc")), info.name);
    EXPECT_EQ(q->AsString(QStringLiteral("kjgs")), QStringLiteral("4333"));
    // Year and month are packed into one number so that a single comparison covers both: 2023 *
    // 100 + 4 = 202304.
    EXPECT_EQ(q->AsInt(QStringLiteral("beginYear")) * 100 + q->AsInt(QStringLiteral("beginMonth")),
              202304);
    EXPECT_EQ(q->AsInt(QStringLiteral("jzYear")) * 100 + q->AsInt(QStringLiteral("jzMonth")),
              202403);
    EXPECT_FALSE(q->AsBool(QStringLiteral("IsSelect")));
    EXPECT_FALSE(q->AsBool(QStringLiteral("pause")));
    // The set's database is where the ztGL row says.
    EXPECT_GT(GetSqlRecordCount(q->AsString(QStringLiteral("dbname")),
                                QStringLiteral("select * from pzGL")),
              0);
}

}  // namespace
