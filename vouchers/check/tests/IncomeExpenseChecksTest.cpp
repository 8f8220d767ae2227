// The checks of the income and expense accounts and the closing of gaps, on the clean shared set
// (checked 2024, months 1 to 3; bookkeeping month 2024.03, so January and February are closed).

#include "vouchers/check/IncomeExpenseChecks.h"

#include "vouchers/check/tests/PzJcFixture.h"

using namespace PzJcTest;

namespace {

QString L(const char16_t* text) {
    return QString::fromUtf16(text);
}

// A voucher of 2024.`month` numbered `pzh`: `debit` takes `amount` on the debit side, `credit`
// on the credit side.
QString Voucher(int month, int pzh, const char* debit, const char* credit, double amount,
                int isAuto = 0) {
    return QStringLiteral(
               "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
               "jfJE, dfJE, IsAuto) VALUES (2024, %1, 1, %2, 1, 0, '退货', '%3', 0, 0, %5, 0, %6), "
               "(2024, %1, 1, %2, 2, 0, '退货', '%4', 0, 0, 0, %5, %6)")
        .arg(month)
        .arg(pzh)
        .arg(QLatin1String(debit), QLatin1String(credit))
        .arg(amount)
        .arg(isAuto);
}

const QStringList kDirectionHead{QString(),
                                 L(u"　△提示：凭证中收支科目记入的方向不对"),
                                 QString(),
                                 L(u"　　原因：对于不是期末结转的凭证，要求："),
                                 L(u"　　　　　对于收入科目，平时只能记入贷方，"),
                                 L(u"　　　　　对于费用科目，平时只能记入借方，"),
                                 L(u"　　　　　这样才能确保损益表的正确。"),
                                 QString(),
                                 L(u"　　处理方法："),
                                 L(u"　　　　　到[凭证输入]那里调整方向，"),
                                 L(u"　　　　　比如，原来如果是：财务费用   100(贷方)"),
                                 L(u"　　　　　　　　应改为　　：财务费用  -100(借方)"),
                                 QString(),
                                 L(u"　　凭证中收支科目记入的方向不对的如下："),
                                 QString()};

const QStringList kRemedies{L(u"　　　1)进入 [基础设置－期末自动生成凭证设置] 中，"),
                            L(u"　　　　　　　查看[生成时间]列，"),
                            L(u"　　　　　　　是否是被设了暂停、按年、按季度结转，"),
                            L(u"　　　　　　　点击[查看、修改]按钮，把它调整为 [按月] 结转。"),
                            QString(),
                            L(u"　　　2)进入 [基础设置－期末自动生成凭证设置] 中，"),
                            L(u"　　　　　　　点击[查看、修改]按钮，"),
                            L(u"　　　　　　　查看是否对该科目打勾了？只有打勾的科目才会被结转。"),
                            QString(),
                            L(u"　　　3)进入 [基础设置－会计科目与辅助科目设置] 中，"),
                            L(u"　　　　　　　查看下表科目的类别是否错了？"),
                            L(u"　　　　　　　如：本来是成本类却设置成了费用类，"),
                            L(u"　　　　　　　　　而不是费用类科目就不会做该检测。"),
                            QString(),
                            L(u"　　　4)下表中这些科目是否有年初余额被结转了，导致现在借贷不等。"),
                            L(u"　　　　　　　这种情况是正常的，那么该提示可以不予理睬。"),
                            QString()};

class IncomeExpenseChecksTest : public Fixture {};

}  // namespace

TEST_F(IncomeExpenseChecksTest, CleanBooksGiveNothing) {
    EXPECT_EQ(Lines(CheckSzkmDirection), QStringList());
    EXPECT_EQ(Lines(CheckSzkmClosed), QStringList());
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(Lines(ClosePzhGaps), QStringList());
    EXPECT_EQ(steps, 3);
}

TEST_F(IncomeExpenseChecksTest, ManualIncomeDebitsAndExpenseCredits) {
    struct Case {
        const char* name;
        QStringList sql;
        QStringList listed;
    };
    QStringList eleven;
    QStringList ten;
    for (int i = 0; i < 11; ++i) {
        eleven << Voucher(1, 2 + i, "1001", "6602002", i + 1);
        if (i < 10) {
            ten << QStringLiteral("　　2024.1#%1 退货  6602002 办公费(借=0)(贷=%2)")
                       .arg(2 + i)
                       .arg(i + 1);
        }
    }
    const std::vector<Case> cases{
        {"an income debit of 100",
         {Voucher(2, 2, "6001", "1001", 100)},
         {L(u"　　2024.2#2 退货  6001 主营业务收入(借=100)(贷=0)")}},
        {"the same in an automatic voucher", {Voucher(2, 2, "6001", "1001", 100, 1)}, {}},
        {"an expense credit of 0.004", {Voucher(2, 2, "1001", "6602001", 0.004)}, {}},
        {"an expense credit of 0.5",
         {Voucher(2, 2, "1001", "6602001", 0.5)},
         {L(u"　　2024.2#2 退货  6602001 折旧费(借=0)(贷=0.5)")}},
        {"eleven wrong lines, ten listed", eleven, ten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemakeSet();
        for (const QString& sql : c.sql) {
            Exec(sql);
        }
        EXPECT_EQ(Lines(CheckSzkmDirection),
                  c.listed.isEmpty() ? QStringList() : kDirectionHead + c.listed);
    }
    SetSwitch(QStringLiteral("CheckSzkm_fx"), QStringLiteral("1"));
    written.clear();
    steps = 0;
    EXPECT_EQ(Lines(CheckSzkmDirection), QStringList());
    EXPECT_EQ(steps, 1);
}

TEST_F(IncomeExpenseChecksTest, ClosedMonthsThatDoNotComeOutEven) {
    SetSwitch(QStringLiteral("CheckSzkm_ye0"), QStringLiteral("1"));
    // Income of 100 in February (closed) and in March (open).
    Exec(Voucher(2, 2, "1001", "6001", 100));
    Exec(Voucher(3, 2, "1001", "6001", 100));
    const QStringList expected =
        QStringList{QString(), L(u"　△提示：已经结账过的月份收支科目借贷不等"),
                    QString(), L(u"　　原因：可能对结转设置了暂停、或结账后又修改了凭证、、、"),
                    QString(), L(u"　　处理方法 [可按以下几种方法逐个落实] ："),
                    QString()} +
        kRemedies +
        QStringList{L(u"　　　5)从以下不平衡的那个月份起，重做各月的[期末处理]"),
                    QString(),
                    L(u"　　结账后借贷不等的收支科目[最多显示10个]："),
                    QString(),
                    L(u"　　　年月　　　　　会计科目　　　　　　　　借方　　　　　贷方"),
                    L(u"　　------- ----------------------- ------------ ------------"),
                    L(u"　　2024.02 6001 主营业务收入               0          100")};
    EXPECT_EQ(Lines(CheckSzkmClosed), expected);
    EXPECT_EQ(steps, 2);
}

TEST_F(IncomeExpenseChecksTest, BalancesAfterTheLastClosedMonth) {
    SetSwitch(QStringLiteral("CheckSzkm_jdph"), QStringLiteral("1"));
    const auto head = [](const QString& ym, const QString& year) {
        return QStringList{
                   QString(), L(u"　△提示：当前已结账至：") + ym + L(u"，但收支科目结账后仍有余额"),
                   QString(), L(u"　　原因：可能对结转设置了暂停、或结账后又修改了凭证、、、"),
                   QString(), L(u"　　处理方法 [可按以下几种方法逐个落实] ："),
                   QString()} +
               kRemedies +
               QStringList{L(u"　　　5)重做本月的[期末处理]"),
                           QString(),
                           L(u"　　结账后仍有余额的收支科目[最多显示10个]："),
                           QString(),
                           L(u"　　　　　　会计科目　　　　　") + year + L(u"年初余额　") + ym +
                               L(u"月末余额"),
                           L(u"　　----------------------- ------------ --------------")};
    };
    // Income of 100 in February, not carried over: 2024.02 is the last closed month.
    Exec(Voucher(2, 2, "1001", "6001", 100));
    EXPECT_EQ(Lines(CheckSzkmClosed),
              head(QStringLiteral("2024.02"), QStringLiteral("2024")) +
                  QStringList{L(u"　　6001 主营业务收入               0          100")});
    // Bookkeeping month 2024.01: the last closed month is 2023.12, whose income and expenses
    // were never carried over.
    PzJcSetRow row = FixtureSetRow();
    row.jzMonth = 1;
    written.clear();
    PzJcCheckEnv env = Env(row);
    QString error;
    ASSERT_TRUE(CheckSzkmClosed(env, &error)) << qPrintable(error);
    env.Flush();
    ASSERT_GE(written.size(), 3);
    EXPECT_EQ(written.mid(0, head(QString(), QString()).size()),
              head(QStringLiteral("2023.12"), QStringLiteral("2023")));
    EXPECT_EQ(written.mid(head(QString(), QString()).size()),
              (QStringList{L(u"　　6001 主营业务收入               0     18192.53"),
                           L(u"　　6602001 折旧费                  0        10000"),
                           L(u"　　6602002 办公费                  0          700")}));
}

TEST_F(IncomeExpenseChecksTest, TheAccountColumnIsTwentyGbkBytes) {
    struct Case {
        const char* kjdm;
        const char16_t* mc;
        const char16_t* column;
    };
    for (const Case& c : {Case{"6001", u"主营业务收入", u"6001 主营业务收入   "},
                          Case{"6602001", u"管理费用之折旧费用", u"6602001 管理费用之折"},
                          Case{"660200", u"管理费用之折旧费用", u"660200 管理费用之折 "},
                          Case{"6602001001001001001001", u"x", u"66020010010010010010"}}) {
        SCOPED_TRACE(c.kjdm);
        EXPECT_EQ(SzkmAccountColumn(QString::fromLatin1(c.kjdm), L(c.mc)), L(c.column));
    }
    EXPECT_EQ(SzkmAmountColumn(100), QStringLiteral("         100"));
    EXPECT_EQ(SzkmAmountColumn(-0.005), QStringLiteral("           0"));
    EXPECT_EQ(SzkmAmountColumn(1234567890123.45), QStringLiteral("567890123.45"));
}

TEST_F(IncomeExpenseChecksTest, GapsAreClosedMonthByMonth) {
    // March numbered 1, 2, 4; January and February without gaps.
    for (const int to : {2, 4}) {
        Exec(QStringLiteral(
                 "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, "
                 "jfJE, dfJE, IsAuto) SELECT year, month, day, %1, XhinPzh, fjs, zy, kjdm, kjsx, "
                 "fzdm1, jfJE, dfJE, IsAuto FROM pzGL WHERE year = 2024 AND month = 3 AND pzh = 1")
                 .arg(to));
    }
    EXPECT_EQ(Lines(ClosePzhGaps), QStringList{L(u"　☆3月份的凭证号已经重排。")});
    EXPECT_EQ(Column(QStringLiteral("SELECT DISTINCT pzh FROM pzGL WHERE year = 2024 AND "
                                    "month = 3 ORDER BY pzh")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(steps, 0);
    written.clear();
    EXPECT_EQ(Lines(ClosePzhGaps), QStringList());
}

// The checks read through connections of their own which the busy hook watches (here at every
// look at the clock): the window repaints within their statements too, and the findings stay
// those of a run without the hook.
TEST_F(IncomeExpenseChecksTest, TheBusyHookIsCalledWithinTheirStatements) {
    // Two thousand vouchers of manual income on the debit side in February (closed).
    Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, "
        "fzsx, jfJE, dfJE, IsAuto) SELECT 2024, 2, 1, 100 + n.i, 1, 0, '退货', '6001', 0, 0, 0, "
        "0, 1, 0, 0 FROM n"));
    for (const auto check : {CheckSzkmDirection, CheckSzkmClosed}) {
        written.clear();
        const QStringList without = Lines(check);
        int busy = 0;
        PzJcHooks hooks;
        hooks.write = [this](const QStringList& lines) { written += lines; };
        hooks.busy = [&busy] { ++busy; };
        hooks.busyEvery = std::chrono::milliseconds(0);
        PzJcCheckEnv env(LoadPzJcContext(FixtureSetRow(), {2024, 1, 3}), hooks, GetCwIniName(),
                         SysDataDir);
        written.clear();
        QString error;
        ASSERT_TRUE(check(env, &error)) << qPrintable(error);
        env.Flush();
        EXPECT_GE(busy, 1);
        EXPECT_EQ(written, without);
        EXPECT_FALSE(without.isEmpty());
    }
}
