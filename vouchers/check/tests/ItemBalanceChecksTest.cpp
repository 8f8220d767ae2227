// The checks of the auxiliary items, the fixed-asset set-up and the opening balances, each case
// planted into the clean test set.

#include "vouchers/check/ItemBalanceChecks.h"

#include "core/text/MyStrUtils.h"
#include "vouchers/check/tests/PzJcFixture.h"

using namespace PzJcTest;

namespace {

// Plants faults into a small account set and compares what three checks report, repair and count:
// auxiliary items, fixed-asset settings and opening balances. A test changes the tables through
// Exec, AddItem or AddBalance, runs one check with Lines or CheckYeOf2026, and then reads the
// tables back with Column or ItemField. The expected report is mostly compared as a whole list, so
// an extra line fails as surely as a missing one. The table-driven tests call RemakeSet before
// each case, because a check repairs and deletes rows and the planted faults would otherwise add
// up.
class ItemBalanceChecksTest : public Fixture {
protected:
    // The codes py and wb default to 'x' so that an item planted for another reason already has
    // both and gives the check no code to fill in. Pass an empty or blank string to plant a
    // missing code, as item 27 does.
    void AddItem(int id, int bh, const QString& mc, int sx = 0, const QVariant& wbMC = {},
                 const QString& py = QStringLiteral("x"), const QString& wb = QStringLiteral("x")) {
        Exec(QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx, wbMC, py, wb) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {id, bh, mc, sx, wbMC, py, wb});
    }
    // The arguments do not follow the column order: je comes before the two movements here but is
    // bound last. Quantities and fzsx are fixed at 0, so a row planted here differs from others in
    // amounts only.
    void AddBalance(int year, int month, const QString& kjdm, int fzdm1, double ncJE, double je,
                    double jfLJ = 0, double dfLJ = 0, int kjsx = 0) {
        Exec(QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, "
                            "jfjeLJ, dfjeLJ, JE, ncSL, jfslLJ, dfslLJ, SL) "
                            "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 0, 0, 0, 0)"),
             {year, month, kjdm, fzdm1, kjsx, ncJE, jfLJ, dfLJ, je});
    }
    // What CheckYe writes over 2026, months 1 to 3, of set 1 begun in 2026 (`startYear`) or the
    // year before.
    QStringList CheckYeOf2026(bool startYear) {
        // Works on a copy of the fixture's row, so the changed start year reaches CheckYe through
        // the environment alone.
        PzJcSetRow row = FixtureSetRow();
        row.beginYear = startYear ? 2026 : 2025;
        PzJcCheckEnv env = Env(row, {2026, 1, 3});
        QString error;
        EXPECT_TRUE(CheckYe(env, &error)) << qPrintable(error);
        // The lines are read from `written` only after the flush. Returning it earlier could miss
        // what the environment still holds.
        env.Flush();
        return written;
    }
    QString ItemField(int id, const QString& field) {
        // The column name is put into the text because SQL cannot bind an identifier, while the ID
        // is bound. value(0) yields an empty string when no row matches, so an item that has
        // vanished looks the same as one with an empty field.
        return Column(QStringLiteral("SELECT %1 FROM fzkmGL WHERE ID = ?").arg(field), {id})
            .value(0);
    }
};

// The common tail of the findings about a missing or repeated attribute. Each such case puts its
// own three lines in front of it, which makes eleven lines in the report.
const QStringList kGdzcRemedy{
    QStringLiteral("　　这样就无法自动计提折旧！"),
    QString(),
    QStringLiteral("　　处理方法："),
    QStringLiteral("　　如果需要自动计提折旧，请在[基础设置－会计科目设置]中，"),
    QStringLiteral("　　对[累计折旧]科目设置：[固定资产折旧]属性，"),
    QStringLiteral("　　对[固定资产]科目设置：[固定资产原值]属性，"),
    QString(),
    QStringLiteral("　　注：对非末级的科目设置属性无效！必须设置到末级！")};

// Builds the finding for one asset used under two accounts. Only the two codes and the asset's
// name vary. The workshop named in the middle is a fixed illustration within the message and has
// nothing to do with the planted data.
QStringList SharedAsset(const QString& code1, const QString& code2, const QString& name) {
    return {QStringLiteral("　▲错误："),
            QStringLiteral("　　系统允许多个会计科目都设置为：固定资产(原值)属性，"),
            QStringLiteral("　　但是，不允许这些会计科目共用同一个固定资产，"),
            QStringLiteral("　　例如：固定资产－－房屋建筑物　　使用了　１号厂房"),
            QStringLiteral("　　　　　固定资产－－设备　　　　　也用了　１号厂房"),
            QStringLiteral("　　这是不允许的！"),
            QStringLiteral("　　这种共用的情况可能会导致："),
            QStringLiteral("　　折旧计提错误、固定资产盘存表、固定资产明细账出错。"),
            QString(),
            QStringLiteral("　　请检测初始余额、及凭证中是否有该情况。"),
            QString(),
            QStringLiteral("　　本处检查出：会计代码：") + code1 + QStringLiteral(" 和 ") + code2,
            QStringLiteral("　　　　　　　　共用了资产：") + name,
            QString()};
}

}  // namespace

// ---- CheckFzkm ----

TEST_F(ItemBalanceChecksTest, ItemsAreRepairedAndReported) {
    // Items 20 to 22 carry the kinds 2, 4 and 14. The check moves them to 1, 3 and 13 without a
    // word in the report, as the assertions on bh below show.
    AddItem(20, 2, QStringLiteral("华西公司"));
    AddItem(21, 4, QStringLiteral("圆钢"));
    AddItem(22, 14, QStringLiteral("车床"));
    // A name of blanks and a missing name count alike as empty, and each of the two items gives
    // its own pair of lines.
    AddItem(23, 1, QStringLiteral("  "));
    AddItem(24, 1, QString());
    // Two opposite currency faults. Item 25 has sx 1 but a blank currency name, which is reported
    // for the user to complete. Item 26 has sx 0 with a currency name, which is silently cleared.
    AddItem(25, 1, QStringLiteral("港币户"), 1, QStringLiteral("  "));
    AddItem(26, 1, QStringLiteral("人民币户"), 0, QStringLiteral("USD"));
    // Both codes are missing here, one empty and one a single blank, and both get filled. The name
    // has twelve characters, of which the first nine are enough to give the expected codes.
    AddItem(27, 5, QStringLiteral("三号项目工程第一期工程款"), 0, {}, QString(),
            QStringLiteral(" "));
    const QStringList lines = Lines(CheckFzkm);
    const QStringList noName{QStringLiteral("　▲错误　　：辅助科目表中有名称为空的记录！"),
                             QStringLiteral("　　处理方法：请在[基础设置－辅助科目设置]中修改。")};
    // In the order bh, mc, id: the empty names (kind 1) first, then 港币户.
    const QStringList noCurrency{
        QStringLiteral("　▲错误　　："),
        QStringLiteral("　　辅助科目表中 港币户 设置了外币，却没有输入外币名称！"),
        QStringLiteral("　　这样在[凭证输入－其他快捷]中将无法生成汇兑损益凭证！"),
        QStringLiteral("　　处理方法：请在[基础设置－辅助科目设置]中补充输入外币名称。")};
    // Two lines for item 23, two for item 24 and four for item 25. The changes of kind, the
    // cleared currency and the new codes leave no line.
    EXPECT_EQ(lines, noName + noName + noCurrency);
    EXPECT_EQ(ItemField(20, QStringLiteral("bh")), QStringLiteral("1"));
    EXPECT_EQ(ItemField(21, QStringLiteral("bh")), QStringLiteral("3"));
    EXPECT_EQ(ItemField(22, QStringLiteral("bh")), QStringLiteral("13"));
    EXPECT_EQ(ItemField(26, QStringLiteral("wbMC")), QString());
    // Item 4 of the clean set keeps its currency name, so the clearing does not hit every item
    // that has one.
    EXPECT_EQ(ItemField(4, QStringLiteral("wbMC")), QStringLiteral("USD"));
    EXPECT_EQ(ItemField(27, QStringLiteral("py")),
              GetPyCode(QStringLiteral("三号项目工程第一期"), 1, 8));
    EXPECT_EQ(ItemField(27, QStringLiteral("wb")),
              GetWbCode(QStringLiteral("三号项目工程第一期"), 1, 8));
    EXPECT_EQ(ItemField(27, QStringLiteral("py")).size(), 8);
    // A code already present is kept: item 1 still has its own after the run.
    EXPECT_EQ(ItemField(1, QStringLiteral("py")), QStringLiteral("hdgs"));
    // The check counts one step for the whole table, however many items it repairs.
    EXPECT_EQ(steps, 1);
}

// Guards against deleting too much. A voucher line that points to item 99 survives, and so do
// items of the same name, whether they share a kind (30 and 34, both 7) or not (35, kind 6). None
// of this is reported either.
TEST_F(ItemBalanceChecksTest, LinesOfMissingItemsAndDuplicateItemsStay) {
    Exec(
        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, "
                       "jfJE, dfJE) VALUES (2024, 3, 1, 2, 1, '无此单位', '1122', 1, 99, 50, 0)"));
    AddItem(30, 7, QStringLiteral("甲单位"));
    AddItem(34, 7, QStringLiteral("甲单位"));
    AddItem(35, 6, QStringLiteral("甲单位"));
    // Counted after the planting, so the comparison covers the line on item 99 as well.
    const QStringList before = Column(QStringLiteral("SELECT count(*) FROM pzGL"));
    EXPECT_TRUE(Lines(CheckFzkm).isEmpty());
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM pzGL")), before);
    EXPECT_EQ(Column(QStringLiteral("SELECT ID FROM fzkmGL WHERE mc = '甲单位' ORDER BY ID")),
              (QStringList{QStringLiteral("30"), QStringLiteral("34"), QStringLiteral("35")}));
}

// With an empty item table the check still succeeds, but it writes nothing and does not count its
// step.
TEST_F(ItemBalanceChecksTest, NoItemsNoStep) {
    Exec(QStringLiteral("DELETE FROM fzkmGL"));
    EXPECT_TRUE(Lines(CheckFzkm).isEmpty());
    EXPECT_EQ(steps, 0);
}

// ---- CheckGdzcSettings ----

TEST_F(ItemBalanceChecksTest, FixedAssetSettings) {
    // `plant` is run statement by statement on a fresh set. `expected` is the whole report, empty
    // where the check must keep silent, and `steps` is the progress it must count.
    struct Case {
        const char* label;
        QStringList plant;
        QStringList expected;
        int steps;
    };
    // In the clean set 1601 is the account with attribute 14 and 1602 the one with 13, so zeroing
    // sx on one of them leaves the other alone. Items 8 and 9 are its assets: the case without a
    // usable card breaks one field in each, since a single complete card would be enough to avoid
    // the hint. The case of shared assets books both under 1604 and expects only item 8 to be
    // named, so the report stops at the first one. Steps are 0 without either attribute, and 7
    // instead of 6 in the last case.
    const std::vector<Case> cases{
        {"a sound set-up", {}, {}, 6},
        {"no account with either attribute: no finding",
         {QStringLiteral("UPDATE kjkmGL SET sx = 0 WHERE sx IN (13, 14)")},
         {},
         0},
        {"only an account with 14",
         {QStringLiteral("UPDATE kjkmGL SET sx = 0 WHERE dm = '1602'")},
         QStringList{QStringLiteral("　▲错误："),
                     QStringLiteral("　　在会计科目设置中，只设置了[固定资产原值]属性，"),
                     QStringLiteral("　　　　　　　　　　而没有设置[固定资产折旧]属性，")} +
             kGdzcRemedy,
         6},
        {"only an account with 13",
         {QStringLiteral("UPDATE kjkmGL SET sx = 0 WHERE dm = '1601'")},
         QStringList{QStringLiteral("　▲错误："),
                     QStringLiteral("　　在会计科目设置中，只设置了[固定资产折旧]属性，"),
                     QStringLiteral("　　　　　　　　　　而没有设置[固定资产原值]属性，")} +
             kGdzcRemedy,
         6},
        {"13 only on an account that is no leaf",
         {QStringLiteral("UPDATE kjkmGL SET mj = 0 WHERE dm = '1602'")},
         QStringList{QStringLiteral("　▲错误："),
                     QStringLiteral("　　在会计科目设置中，只设置了[固定资产原值]属性，"),
                     QStringLiteral("　　　　　　　　　　而没有设置[固定资产折旧]属性，")} +
             kGdzcRemedy,
         6},
        {"two leaves with 13",
         {QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb) VALUES "
                         "('1603', '减值准备', 'jzzb', 'ut', 1, 1, 0, 1, 13, 0)")},
         QStringList{QStringLiteral("　▲错误："),
                     QStringLiteral("　　在会计科目设置中，设置了多个[固定资产折旧]属性，"),
                     QStringLiteral("　　　　　　　　　　　（只能对一个会计科目设置该属性！")} +
             kGdzcRemedy,
         6},
        {"no card with its depreciation and charge account",
         {QStringLiteral("UPDATE fzkmGL SET f_per_per = 0 WHERE ID = 8"),
          QStringLiteral("UPDATE fzkmGL SET f_kjdm = '' WHERE ID = 9")},
         {QStringLiteral("　△提示："),
          QStringLiteral("　　在辅助科目设置中，固定资产的信息可能有误，"),
          QStringLiteral("　　　　这将导致自动计提折旧的数字为 0 。"), QString(),
          QStringLiteral("　　处理方法："),
          QStringLiteral("　　在[基础设置]-[辅助科目设置]中的[固定资产]类别中，"),
          QStringLiteral("　　如果要让某资产能够计提折旧，那么以下三个信息必须完整："),
          QStringLiteral("　　　　[起止折旧年月]、"),
          QStringLiteral("　　　　[每计量单位每月的折旧额]、"),
          QStringLiteral("　　　　[折旧费计入的会计科目  ]"), QString(),
          QStringLiteral("　　这些信息可以在："),
          QStringLiteral("　　[基础设置]－[辅助科目设置]－[其他快捷]－"),
          QStringLiteral("　　　　　　　－[批量录入固定资产信息]中录入"), QString()},
         6},
        {"one asset under two accounts, in a balance and in a voucher; a second one not reported",
         {QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, "
                         "fzdm1, jfJE) VALUES (2024, 3, 2, 2, 1, 'x', '1604', 14, 8, 10)"),
          QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, "
                         "fzdm1, jfJE) VALUES (2024, 3, 2, 2, 2, 'x', '1604', 14, 9, 10)")},
         SharedAsset(QStringLiteral("1601"), QStringLiteral("1604"), QStringLiteral("办公楼")),
         6},
        {"lines without an item share no asset",
         {QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, "
                         "fzdm1, jfJE) VALUES (2024, 3, 2, 2, 1, 'x', '1604', 14, 0, 10)"),
          QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, "
                         "fzdm1, jfJE) VALUES (2024, 3, 2, 2, 2, 'x', '1605', 14, 0, 10)")},
         {},
         6},
        {"depreciation charged to an account with 实物加数量",
         {QStringLiteral("UPDATE fzkmGL SET f_kjdm = '1403001' WHERE ID = 9")},
         {QStringLiteral(" ▲错误："),
          QStringLiteral("　[折旧计入的会计科目]属性不能是[实物加数量]或[固定资产(原值)]。"),
          QString(), QStringLiteral("　本处检查出：会计科目：1403001 钢材"),
          QStringLiteral("  请到[基础设置－会计科目设置－其他快捷－录入固定资产信息]中更改。")},
         7},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as all the assertions share the same lines.
        SCOPED_TRACE(c.label);
        RemakeSet();
        for (const QString& sql : c.plant) {
            Exec(sql);
        }
        // Runs first, because `steps` is what this run has counted.
        EXPECT_EQ(Lines(CheckGdzcSettings), c.expected);
        EXPECT_EQ(steps, c.steps);
    }
}

// ---- CheckYe ----

TEST_F(ItemBalanceChecksTest, BalancesOfMissingAccountsAndItemsAreDeletedAndNamed) {
    // The first row fails by its account, 9999, and the second by its item, 77, under the existing
    // account 1122. Both have nothing on the opposite side, yet the report holds only the two
    // deletions and no finding about unequal sides.
    AddBalance(2024, 1, QStringLiteral("9999"), 0, 100, 80);
    AddBalance(2023, 4, QStringLiteral("1122"), 77, 5.5, 5);
    const QStringList lines = Lines(CheckYe);
    // Each line gives period, account, item, opening and month balance, with amounts printed
    // without padding (100, 5.5). The 2023 row comes second, so the lines are not sorted by
    // period.
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("　☆余额表中已删除：2024.1 9999 0 年初=100 月初=80"),
                           QStringLiteral("　☆余额表中已删除：2023.4 1122 77 年初=5.5 月初=5")}));
    // Looks for both rows at once: being named in the report does not by itself prove that they
    // are gone.
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM yeGL WHERE kjdm = '9999' OR fzdm1 = 77")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(steps, 4);
}

TEST_F(ItemBalanceChecksTest, MonthOneRowsOfTheYearOpenTheYear) {
    // Spoils the derived fields and leaves the opening alone. The check sets JE and SL back to the
    // year's opening, 36200 and 9, and the movement of 3 back to 0.
    Exec(
        QStringLiteral("UPDATE yeGL SET JE = 1, SL = 2, jfjeLJ = 3 WHERE year = 2024 AND "
                       "kjdm = '1403001'"));
    // A row of the start month of the start year is no month-1 row.
    Exec(QStringLiteral("UPDATE yeGL SET JE = 1 WHERE year = 2023 AND kjdm = '1001'"));
    // The returned lines are dropped on purpose, as this test is about the rows left in the table.
    Lines(CheckYe);
    // Joining the fields inside SQL turns the numbers into text there, hence the ".0". The query
    // further down reads its number directly and gets a plain "1".
    EXPECT_EQ(Column(QStringLiteral("SELECT JE || '/' || SL || '/' || jfjeLJ || '/' || dfjeLJ "
                                    "FROM yeGL WHERE year = 2024 AND kjdm = '1403001'")),
              QStringList{QStringLiteral("36200.0/9.0/0.0/0.0")});
    EXPECT_EQ(Column(QStringLiteral("SELECT JE FROM yeGL WHERE year = 2023 AND kjdm = '1001'")),
              QStringList{QStringLiteral("1")});
}

TEST_F(ItemBalanceChecksTest, SidesOfTheOpenings) {
    const QStringList yearSides{QStringLiteral("　▲错误：年初余额借贷方不相等！")};
    // Both findings of the start year use this remedy. A later year is sent back to the previous
    // year's closing instead.
    const QString startRemedy = QStringLiteral("　　　　　请在[基础设置-初始余额设置]中检查。");
    const QStringList direction{
        QStringLiteral("　　　　　另：[会计科目与辅助科目设置]中余额方向如果设置不正确"),
        QStringLiteral("　　　　　　　　　 也会导致借贷不相等。")};
    // Each case becomes two rows of 2026: 1001 takes the debit values and 4001 the credit values.
    // Besides the openings there are the movements (LJ) and the month's balances (JE), which are
    // compared separately.
    struct Case {
        const char* label;
        bool startYear;
        int month;                           // of the rows
        double debitOpening, creditOpening;  // 1001 and 4001
        double debitLJ, creditLJ;
        double debitJE, creditJE;
        QStringList expected;
    };
    // Sides are equal when they agree to the cent: 100.004 rounds to 100.00 and passes, while
    // 100.01 differs and is reported. The start-year case with 100.01 keeps JE at 100 on both
    // sides so that the opening is its only finding. In the last case the openings agree, while
    // the movements 5 against 0 and the balances 7 against 0 each give a finding with the remedy
    // but without the lines about direction.
    const std::vector<Case> cases{
        {"100.004 against 100.000 are equal", false, 1, 100.004, 100, 0, 0, 100.004, 100, {}},
        {"100.01 against 100.00 in a later year", false, 1, 100.01, 100, 0, 0, 100.01, 100,
         yearSides +
             QStringList{QStringLiteral("　　　　　应从上年度查起，并重做上年12月份的期末处理。")} +
             direction},
        // on a month-4 row, where the opening of the year (which empties a month-1 row's
        // movements) does not reach
        {"in a later year the start-month sides are not compared",
         false,
         4,
         100,
         100,
         5,
         0,
         7,
         0,
         {}},
        {"100.01 against 100.00 in the start year", true, 4, 100.01, 100, 0, 0, 100, 100,
         yearSides + QStringList{startRemedy} + direction},
        {"start-month movements and balances of the start year",
         true,
         4,
         100,
         100,
         5,
         0,
         7,
         0,
         {QStringLiteral("　▲错误：启用月初借贷方累计不相等！"), startRemedy,
          QStringLiteral("　▲错误：启用月初余额借贷方不相等！"), startRemedy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RemakeSet();
        // Clears the year first, so that the two rows added next are all that its sums contain.
        Exec(QStringLiteral("DELETE FROM yeGL WHERE year = 2026"));
        AddBalance(2026, c.month, QStringLiteral("1001"), 0, c.debitOpening, c.debitJE, c.debitLJ,
                   0);
        AddBalance(2026, c.month, QStringLiteral("4001"), 0, c.creditOpening, c.creditJE, 0,
                   c.creditLJ);
        EXPECT_EQ(CheckYeOf2026(c.startYear), c.expected);
    }
}

// The sides are compared to the cent whatever the set's saved query gives: here one that adds the
// openings up without rounding its sums, so that two sides alike to the cent may lie apart by
// what adding binary fractions leaves (0.1 + 0.2 against 0.3).
TEST_F(ItemBalanceChecksTest, SidesAreComparedToTheCentWhateverTheQueryGives) {
    // One number per account serves as opening, movement and balance, so in the start year all
    // three comparisons face the same binary remainder.
    struct Case {
        const char* label;
        bool startYear;
        std::vector<double> debits;  // 1001, 2221001001: the openings, movements and balances
        double credit;               // 4001
        bool differ;
    };
    // In binary 0.1 + 0.2 gives 0.30000000000000004, which must still equal 0.3. The last case is
    // a whole cent apart and proves that the tolerance does not hide a real difference.
    const std::vector<Case> cases{
        {"0.1 + 0.2 against 0.3", false, {0.1, 0.2}, 0.3, false},
        {"0.1 + 0.2 against 0.3 in the start year", true, {0.1, 0.2}, 0.3, false},
        {"100.004 against 100.00", false, {100.004, 0}, 100, false},
        {"0.1 + 0.2 against 0.31", false, {0.1, 0.2}, 0.31, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RemakeSet();
        // Replaces the saved query under the same name. Its column names have to stay as they are,
        // because the check runs against this view in place of the one dropped.
        Exec(QStringLiteral("DROP VIEW YE_NC_YM"));
        Exec(QStringLiteral(
            "CREATE VIEW YE_NC_YM AS SELECT year, month, sum(ncjfje) AS ncjfYE, sum(ncdfje) AS "
            "ncdfYE, sum(jfjeLJ1) AS jfLJ, sum(dfjeLJ1) AS dfLJ, sum(jfje) AS jfYE, sum(dfje) AS "
            "dfYE FROM yeGL3s GROUP BY year, month ORDER BY year, month"));
        Exec(QStringLiteral("DELETE FROM yeGL WHERE year = 2026"));
        // Month 4 keeps the planted movements in place, as a month-1 row would have them emptied
        // when the year is opened.
        AddBalance(2026, 4, QStringLiteral("1001"), 0, c.debits[0], c.debits[0], c.debits[0], 0);
        AddBalance(2026, 4, QStringLiteral("2221001001"), 0, c.debits[1], c.debits[1], c.debits[1],
                   0);
        AddBalance(2026, 4, QStringLiteral("4001"), 0, c.credit, c.credit, 0, c.credit);
        const QStringList lines = CheckYeOf2026(c.startYear);
        EXPECT_EQ(lines.contains(QStringLiteral("　▲错误：年初余额借贷方不相等！")), c.differ)
            << qPrintable(lines.join(u'\n'));
        // Stricter than the line before: when the sides agree there may be no finding at all,
        // including those on the start month's movements and balances.
        EXPECT_EQ(lines.isEmpty(), !c.differ) << qPrintable(lines.join(u'\n'));
    }
}

TEST_F(ItemBalanceChecksTest, DuplicateBalancesWithinThreeYearsKeepTheSmallestId) {
    // Plants a second 2024 row for 1001, a pair in 2027 and a pair in 2020. The window reaches
    // 2027 but not 2020, so the later pair loses its second row and the earlier pair stays whole.
    AddBalance(2024, 1, QStringLiteral("1001"), 0, 6300, 6300);
    AddBalance(2027, 1, QStringLiteral("1001"), 0, 1, 1);
    AddBalance(2027, 1, QStringLiteral("1001"), 0, 2, 2);
    AddBalance(2020, 1, QStringLiteral("1001"), 0, 3, 3);
    AddBalance(2020, 1, QStringLiteral("1001"), 0, 4, 4);
    // Read before the run, while both rows of 2024 are there, so the smallest ID is that of the
    // set's own row.
    const QStringList firstOf2024 =
        Column(QStringLiteral("SELECT min(ID) FROM yeGL WHERE year = 2024 AND kjdm = '1001'"));
    // The sides are compared before the duplicates go (the duplicate counts in them).
    EXPECT_EQ(Lines(CheckYe),
              (QStringList{
                  QStringLiteral("　▲错误：年初余额借贷方不相等！"),
                  QStringLiteral("　　　　　应从上年度查起，并重做上年12月份的期末处理。"),
                  QStringLiteral("　　　　　另：[会计科目与辅助科目设置]中余额方向如果设置不正确"),
                  QStringLiteral("　　　　　　　　　 也会导致借贷不相等。"),
                  QStringLiteral("　☆余额表中已删除：2024.1 1001 0 年初=6300 月初=6300"),
                  QStringLiteral("　☆余额表中已删除：2027.1 1001 0 年初=2 月初=2")}));
    // Compares whole lists, which proves both that a single row is left and that it is the older
    // one.
    EXPECT_EQ(Column(QStringLiteral("SELECT ID FROM yeGL WHERE year = 2024 AND kjdm = '1001'")),
              firstOf2024);
    // In ID order: 1 from 2027, whose partner 2 is gone, then 3 and 4, both still there from 2020.
    EXPECT_EQ(Column(QStringLiteral("SELECT ncJE FROM yeGL WHERE year IN (2020, 2027) AND "
                                    "kjdm = '1001' ORDER BY ID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
}

TEST_F(ItemBalanceChecksTest, RowsOfYearZeroAreDeletedAndNamed) {
    // Rows of year 0 lie outside the three years around the year checked and are no duplicates
    // of one another: each goes all the same.
    AddBalance(0, 1, QStringLiteral("1001"), 0, 11, 11);
    AddBalance(0, 5, QStringLiteral("1122"), 0, 12, 12);
    // Includes the two planted rows, which the last assertion relies on.
    const QStringList before = Column(QStringLiteral("SELECT count(*) FROM yeGL"));
    EXPECT_EQ(Lines(CheckYe),
              (QStringList{QStringLiteral("　☆余额表中已删除：0.1 1001 0 年初=11 月初=11"),
                           QStringLiteral("　☆余额表中已删除：0.5 1122 0 年初=12 月初=12")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) FROM yeGL WHERE year = 0")),
              QStringList{QStringLiteral("0")});
    // Adding 2 in SQL brings the count back to the earlier one, so exactly the two rows of year 0
    // have gone.
    EXPECT_EQ(Column(QStringLiteral("SELECT count(*) + 2 FROM yeGL")), before);
}
