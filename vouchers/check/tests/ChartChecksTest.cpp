// The account-set and chart-of-accounts checks: the set's database, its company and signers, and
// the walk of the chart with its findings and repairs, on small charts under the code rule 4222
// (code lengths 4, 6, 8, 10).

#include "vouchers/check/ChartChecks.h"

#include "core/text/MyStrUtils.h"
#include "vouchers/check/tests/PzJcFixture.h"

using namespace PzJcTest;

namespace {

const QString kRemedy =
    QStringLiteral("　　处理方法：请在[基础设置－会计科目与辅助科目设置]中修改。");

struct Account {
    QString dm;
    QString mc;
    int lb = 0;
    int fx = 0;
    bool hb = false;
    QString py = QStringLiteral("km");
    QString wb = QStringLiteral("km");
    int jc = 1;
    bool mj = true;
};

// A sound chart: cash and bank (monetary), a liability.
std::vector<Account> SoundChart() {
    return {
        {QStringLiteral("1001"), QStringLiteral("库存现金"), 0, 0, true},
        {QStringLiteral("1002"), QStringLiteral("银行存款"), 0, 0, true, QStringLiteral("yhck")},
        {QStringLiteral("2001"), QStringLiteral("短期借款"), 1, 1, false}};
}

PzJcSetRow Rule4222() {
    PzJcSetRow row = FixtureSetRow();
    row.kjgs = QStringLiteral(" 4222 ");
    return row;
}

class ChartChecksTest : public Fixture {
protected:
    void SetChart(const std::vector<Account>& accounts) {
        Exec(QStringLiteral("DELETE FROM kjkmGL"));
        for (const Account& a : accounts) {
            Exec(QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb, dj) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0)"),
                 {a.dm, a.mc, a.py, a.wb, a.jc, a.mj, a.lb, a.fx, a.hb});
        }
    }
    QStringList CheckChart(const std::vector<Account>& accounts) {
        SetChart(accounts);
        PzJcCheckEnv env = Env(Rule4222());
        QString error;
        EXPECT_TRUE(CheckKjkm(env, &error)) << qPrintable(error);
        env.Flush();
        return written;
    }
    QString Field(const QString& dm, const QString& field) {
        const QStringList values =
            Column(QStringLiteral("SELECT %1 FROM kjkmGL WHERE dm = ?").arg(field), {dm});
        return values.value(0);
    }
};

}  // namespace

TEST_F(ChartChecksTest, TheDatabaseOfTheSet) {
    struct Case {
        const char* label;
        QString dbName;
        QStringList expected;  // after the section head
        bool usable;
    };
    const std::vector<Case> cases{
        {"the set's database", QStringLiteral("cw1.mdb"), {}, true},
        {"no database named",
         QStringLiteral("  "),
         {QStringLiteral("　▲严重错误：账套没有对应的数据库！"),
          QStringLiteral("　　处理方法：（严重！无法处理）！")},
         false},
        {"a missing file",
         QStringLiteral("cw9.mdb"),
         {QStringLiteral("　▲严重错误：账套对应的数据库不存在！"),
          QStringLiteral("　　产生原因：可能是手工移动软件时没有完整移动导致丢失。"),
          QStringLiteral("　　处理方法："), QStringLiteral("　　退出此处，回到软件主界面那里，"),
          QStringLiteral("　　点击最下方的 [显示文件清单] ，可查看如何恢复。")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        written.clear();
        PzJcSetRow row = FixtureSetRow();
        row.dbName = c.dbName;
        PzJcCheckEnv env = Env(row);
        EXPECT_EQ(CheckZtDatabase(env), c.usable);
        env.Flush();
        const QStringList head{QString(), QStringLiteral("●账套之：测试账套"), QString()};
        EXPECT_EQ(written, head + c.expected);
    }
}

TEST_F(ChartChecksTest, CompanyAndSignersMissingGiveOneHint) {
    for (int blank = -1; blank < 5; ++blank) {
        SCOPED_TRACE(blank);
        written.clear();
        steps = 0;
        PzJcSetRow row = FixtureSetRow();
        QString* fields[] = {&row.dwmc, &row.dwzg, &row.dwkj, &row.dwjz, &row.dwsh};
        if (blank >= 0) {
            *fields[blank] = QStringLiteral("  ");
        }
        PzJcCheckEnv env = Env(row);
        CheckZtInfo(env);
        env.Flush();
        if (blank < 0) {
            EXPECT_TRUE(written.isEmpty());
            EXPECT_EQ(steps, 1);
        } else {
            EXPECT_EQ(written,
                      (QStringList{
                          QStringLiteral("　△提示："),
                          QStringLiteral("　　单位名称/单位主管/会计主管/记账/审核人有的未输入。"),
                          QString(), QStringLiteral("　　处理方法："),
                          QStringLiteral("　　这些信息不是很重要，但在制作报表时可能有用，"),
                          QStringLiteral("　　可以在 [账套管理－修改账套信息] 中补充输入。")}));
            EXPECT_EQ(steps, 0);
        }
    }
}

TEST_F(ChartChecksTest, FindingsOfSingleAccounts) {
    struct Case {
        const char* label;
        std::vector<Account> extra;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"a sound chart", {}, {}},
        {"a code of level 2 whose parent is missing",
         {{QStringLiteral("300201"), QStringLiteral("存货明细"), 0, 0, false, QStringLiteral("x"),
           QStringLiteral("x"), 2}},
         {QStringLiteral("　▲错误　　：会计科目表中代码 [300201] 没有上一级！"), kRemedy}},
        {"a code of 7 characters breaks the rule; its parent is its first 4 characters",
         {{QStringLiteral("2001001"), QStringLiteral("工行借款"), 1, 1}},
         {QStringLiteral("　▲错误　　：会计科目表中代码[2001001]不符合编码规则！"), kRemedy}},
        {"a code of 12 characters is too long and breaks the rule",
         {{QStringLiteral("200100000001"), QStringLiteral("工行借款"), 1, 1}},
         {QStringLiteral("　▲错误　　：会计科目表中代码[200100000001]太长！"), kRemedy,
          QStringLiteral("　▲错误　　：会计科目表中代码[200100000001]不符合编码规则！"), kRemedy}},
        {"a 7-character code whose first 4 characters are no account",
         {{QStringLiteral("3001001"), QStringLiteral("股本"), 2, 1}},
         {QStringLiteral("　▲错误　　：会计科目表中代码[3001001]不符合编码规则！"), kRemedy,
          QStringLiteral("　▲错误　　：会计科目表中代码 [3001001] 没有上一级！"), kRemedy}},
        {"a liability on the debit side",
         {{QStringLiteral("2202"), QStringLiteral("应付账款"), 1, 0}},
         {QStringLiteral("　△提示："), QString(),
          QStringLiteral("　　错误　　：会计科目表中代码[2202]的类别与方向不相配！"),
          QStringLiteral("　　正常规则：负债、权益、收入类科目正常余额方向应为贷方，"),
          QStringLiteral("　　　　　　　成本、费用　　　类科目正常余额方向应为借方。"), kRemedy}},
        {"an expense on the credit side",
         {{QStringLiteral("6602"), QStringLiteral("管理费用"), 5, 1}},
         {QStringLiteral("　△提示："), QString(),
          QStringLiteral("　　错误　　：会计科目表中代码[6602]的类别与方向不相配！"),
          QStringLiteral("　　正常规则：负债、权益、收入类科目正常余额方向应为贷方，"),
          QStringLiteral("　　　　　　　成本、费用　　　类科目正常余额方向应为借方。"), kRemedy}},
        {"an asset on the credit side is never reported",
         {{QStringLiteral("1602"), QStringLiteral("累计折旧"), 0, 1}},
         {}},
        {"two accounts without a name: one finding",
         {{QStringLiteral("1122"), QString(), 0, 0}, {QStringLiteral("1123"), QString(), 0, 0}},
         {QStringLiteral("　▲错误　　：会计科目表中有名称为空的。"), kRemedy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        written.clear();
        std::vector<Account> chart = SoundChart();
        chart.insert(chart.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(CheckChart(chart), c.expected);
    }
}

TEST_F(ChartChecksTest, TheCategoryHintFollowsItsSwitch) {
    std::vector<Account> chart = SoundChart();
    chart.push_back({QStringLiteral("2202"), QStringLiteral("应付账款"), 1, 0});
    for (const auto& [value, hinted] :
         std::vector<std::pair<QString, bool>>{{QStringLiteral("0"), true},
                                               {QStringLiteral("1"), false},
                                               {QStringLiteral(""), false}}) {
        SCOPED_TRACE(qPrintable(value));
        written.clear();
        SetSwitch(QStringLiteral("CheckKjkm_LbFx"), value);
        EXPECT_EQ(CheckChart(chart).contains(
                      QStringLiteral("　　错误　　：会计科目表中代码[2202]的类别与方向不相配！")),
                  hinted);
    }
}

TEST_F(ChartChecksTest, FindingsOfTheWholeChart) {
    const QStringList noMonetary{
        QStringLiteral("　▲错误　　："),
        QStringLiteral("　　你没有选择货币性科目，这样你无法制作现金流量表。"),
        QString(),
        QStringLiteral("　　处理方法："),
        QStringLiteral("  　请在[基础设置－会计科目与辅助科目设置]中，"),
        QStringLiteral("  　对：[现金、银行存款、其他货币资金]等科目，"),
        QStringLiteral("  　将它们的货币属性设置为：是")};
    const auto broken = [](const QString& account) {
        return QStringList{
            QStringLiteral("　▲错误　　："),
            QStringLiteral("　　存在以下情况："),
            QStringLiteral("　　某些货币性科目的货币属性没有设置为 [是]，或者："),
            QStringLiteral("　　不该是货币性的科目却设置为货币性质，"),
            QStringLiteral("　　这两种情况都会影响流量表的正确性。"),
            QString(),
            QStringLiteral("　　处理方法："),
            QStringLiteral("  　请在[基础设置－会计科目与辅助科目设置]中，"),
            QStringLiteral("  　对：[现金、银行存款、其他货币资金]等科目，"),
            QStringLiteral("  　将它们的上级、下级的货币属性都设置为：是"),
            QStringLiteral("　　或者："),
            QStringLiteral("　　将不该是货币性的科目的货币属性设置为：否"),
            QString(),
            QStringLiteral("　　可去检查：") + account + QStringLiteral("所在的上下级科目。")};
    };
    struct Case {
        const char* label;
        std::vector<Account> chart;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"100201 without 1002; the first-level code 1001 is never looked up",
         {{QStringLiteral("1001"), QStringLiteral("库存现金"), 0, 0, true},
          {QStringLiteral("100201"), QStringLiteral("工商银行"), 0, 0, false, QStringLiteral("x"),
           QStringLiteral("x"), 2},
          {QStringLiteral("2001"), QStringLiteral("短期借款"), 1, 1}},
         {QStringLiteral("　▲错误　　：会计科目表中代码 [100201] 没有上一级！"), kRemedy}},
        {"every account on the debit side",
         {{QStringLiteral("1001"), QStringLiteral("库存现金"), 0, 0, true},
          {QStringLiteral("1122"), QStringLiteral("应收账款"), 0, 0}},
         {QStringLiteral("　▲错误　　：会计科目表中正常余额方向设置错误。"), kRemedy}},
        {"no monetary account",
         {{QStringLiteral("1122"), QStringLiteral("应收账款"), 0, 0},
          {QStringLiteral("2001"), QStringLiteral("短期借款"), 1, 1}},
         noMonetary},
        {"a monetary 1002 followed by a non-monetary 100201 breaks the chain",
         {{QStringLiteral("1002"), QStringLiteral("银行存款"), 0, 0, true, QStringLiteral("yh"),
           QStringLiteral("x"), 1, false},
          {QStringLiteral("100201"), QStringLiteral("工商银行"), 0, 0, false, QStringLiteral("x"),
           QStringLiteral("x"), 2},
          {QStringLiteral("100202"), QStringLiteral("建设银行"), 0, 0, false, QStringLiteral("x"),
           QStringLiteral("x"), 2},
          {QStringLiteral("2001"), QStringLiteral("短期借款"), 1, 1}},
         broken(QStringLiteral("[100201 工商银行]"))},
        {"a monetary 1002 followed by a non-monetary 1121 keeps the chain",
         {{QStringLiteral("1002"), QStringLiteral("银行存款"), 0, 0, true, QStringLiteral("yh")},
          {QStringLiteral("1121"), QStringLiteral("应收票据"), 0, 0},
          {QStringLiteral("2001"), QStringLiteral("短期借款"), 1, 1}},
         {}},
        {"an empty code",
         {{QString(), QStringLiteral("无代码"), 0, 0},
          {QStringLiteral("1001"), QStringLiteral("库存现金"), 0, 0, true},
          {QStringLiteral("2001"), QStringLiteral("短期借款"), 1, 1}},
         {QStringLiteral("　▲错误　　：会计科目表中有代码为空的。"), kRemedy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        written.clear();
        EXPECT_EQ(CheckChart(c.chart), c.expected);
    }
}

TEST_F(ChartChecksTest, AnEmptyChartGivesOneFindingAndNoStep) {
    SetChart({});
    PzJcCheckEnv env = Env(Rule4222());
    QString error;
    ASSERT_TRUE(CheckKjkm(env, &error)) << qPrintable(error);
    env.Flush();
    EXPECT_EQ(written,
              (QStringList{
                  QStringLiteral("　▲错误　　：会计科目表为空！"),
                  QStringLiteral("　　处理方法：请在[基础设置－会计科目与辅助科目设置]中设置。")}));
    EXPECT_EQ(steps, 0);
}

TEST_F(ChartChecksTest, TheWalkStepsTheBarOncePerAccountAndOnceAtTheEnd) {
    CheckChart(SoundChart());
    EXPECT_EQ(steps, 4);
}

TEST_F(ChartChecksTest, SearchCodesLevelsAndLeafFlagsAreRepaired) {
    CheckChart({
        // 银行 with a code not beginning "yh": "yh" and the initials of characters 3 to 6.
        {QStringLiteral("1002"), QStringLiteral("银行存款工行户头"), 0, 0, true,
         QStringLiteral("ck"), QStringLiteral("x"), 1, true},
        // A leaf that has gained a child.
        {QStringLiteral("100201"), QStringLiteral("银行甲"), 0, 0, true, QStringLiteral("yhj"),
         QStringLiteral("x"), 2, true},
        // An account whose last child went; its level wrong.
        {QStringLiteral("2001"), QStringLiteral("短期借款"), 1, 1, false, QString(), QString(), 3,
         false},
        // A code of 7 characters: level 1.
        {QStringLiteral("3003001"), QStringLiteral("股本"), 2, 1, false, QStringLiteral("x"),
         QStringLiteral("x"), 2},
        // Search codes from the first 6 characters of the name.
        {QStringLiteral("2202"), QStringLiteral("应付账款供应商甲乙"), 1, 1, false, QString(),
         QStringLiteral("  ")},
    });
    EXPECT_EQ(Field(QStringLiteral("1002"), QStringLiteral("py")),
              QStringLiteral("yh") + GetPyCode(QStringLiteral("银行存款工行户头"), 3, 4));
    EXPECT_EQ(Field(QStringLiteral("1002"), QStringLiteral("mj")), QStringLiteral("0"));
    EXPECT_EQ(Field(QStringLiteral("100201"), QStringLiteral("py")), QStringLiteral("yhj"));
    EXPECT_EQ(Field(QStringLiteral("100201"), QStringLiteral("mj")), QStringLiteral("1"));
    EXPECT_EQ(Field(QStringLiteral("2001"), QStringLiteral("jc")), QStringLiteral("1"));
    EXPECT_EQ(Field(QStringLiteral("2001"), QStringLiteral("mj")), QStringLiteral("1"));
    EXPECT_EQ(Field(QStringLiteral("2001"), QStringLiteral("py")),
              GetPyCode(QStringLiteral("短期借款"), 1, 6));
    EXPECT_EQ(Field(QStringLiteral("3003001"), QStringLiteral("jc")), QStringLiteral("1"));
    EXPECT_EQ(Field(QStringLiteral("2202"), QStringLiteral("py")),
              GetPyCode(QStringLiteral("应付账款供应商"), 1, 6));
    EXPECT_EQ(Field(QStringLiteral("2202"), QStringLiteral("wb")),
              GetWbCode(QStringLiteral("应付账款供应商"), 1, 6));
    EXPECT_EQ(Field(QStringLiteral("2202"), QStringLiteral("py")).size(), 6);
}

TEST_F(ChartChecksTest, ABankCodeAlreadyBeginningYhStays) {
    CheckChart({{QStringLiteral("1002"), QStringLiteral("银行存款"), 0, 0, true,
                 QStringLiteral("yhxx"), QStringLiteral("x")},
                {QStringLiteral("2001"), QStringLiteral("短期借款"), 1, 1}});
    EXPECT_EQ(Field(QStringLiteral("1002"), QStringLiteral("py")), QStringLiteral("yhxx"));
}
