// The automatic vouchers of period end through the run (ProcessQmSet) on the shared test account
// set, each case adding its definitions and books: numbering, timing, the custom vouchers with
// their formulas and balancing lines, cost of sales, carry-over, depreciation, the faults that
// remove a voucher and the failure that rolls the month back.  Then the carry-over to profit of
// a set made from system 51 over a year of random vouchers.

#include "reports/periodend/AutoVouchers.h"

#include <gtest/gtest.h>

#include <random>

#include <QFile>
#include <QRegularExpression>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"
#include "reports/ReportFormulaRun.h"
#include "reports/periodend/MemoSink.h"
#include "reports/periodend/MonthReport.h"
#include "reports/periodend/PeriodEndRun.h"
#include "reports/series/SeriesFormulas.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TemplateAccountSet.h"
#include "tests/support/TestFolders.h"

namespace {

const QString kPassword = QStringLiteral("secret1234");

class FakeView final : public PeriodEndView, public SeriesProgress {
public:
    SeriesProgress& StepBar() override { return *this; }
    void Begin(int, const QString&) override {}
    void Step() override {}
    void Repaint() override {}
    void StepCaption(const QString& caption) override { captions << caption; }
    std::optional<QString> AskPassword() override { return kPassword; }
    QStringList captions;
};

// A definition of pzautoMcGL2 (class 0 and 2 add their lines with Line and From).
QString Def(int bh, const QString& lb, const QString& zy0, int iWhen = 0,
            const QString& more = QString()) {
    return QStringLiteral(
               "INSERT INTO pzautoMcGL2 (xh, bh, LB, zy0, fjs, iWhere, iWhen, beginY, "
               "beginM, endY, endM, km_cb_Fzdm1, toFzdm1) VALUES (%1, %1, '%2', '%3', "
               "1, 0, %4, 0, 0, 0, 0, 0, 0);")
               .arg(bh)
               .arg(lb, zy0)
               .arg(iWhen) +
           (more.isEmpty()
                ? QString()
                : QStringLiteral("UPDATE pzautoMcGL2 SET %1 WHERE bh = %2;").arg(more).arg(bh));
}
QString Line(int bh, int xh, const QString& kjdm, const QString& jf, const QString& df,
             qint64 item = 0, const QString& jfsl = QString(), const QString& dfsl = QString()) {
    const auto text = [](const QString& t) {
        return t.isNull() ? QStringLiteral("NULL") : QStringLiteral("'") + t + QStringLiteral("'");
    };
    return QStringLiteral(
               "INSERT INTO pzautoDyGL2 (bh, zdy_XhInBH, zdy_zy1, zdy_Kjdm, zdy_Fzdm1, "
               "zdy_jfje, zdy_dfje, zdy_jfsl, zdy_dfsl) VALUES (%1, %2, NULL, '%3', "
               "%4, %5, %6, %7, %8);")
        .arg(bh)
        .arg(xh)
        .arg(kjdm)
        .arg(item)
        .arg(text(jf), text(df), text(jfsl), text(dfsl));
}
QString From(int bh, const QString& code) {
    return QStringLiteral(
               "INSERT INTO pzautoDyGL2 (bh, zdy_XhInBH, zdy_Fzdm1, fromKjdm) VALUES "
               "(%1, 0, 0, '%2');")
        .arg(bh)
        .arg(code);
}
// A manual voucher line.
QString Pz(int year, int month, int pzh, int xh, const QString& kjdm, double jfJE, double dfJE,
           qint64 item = 0, int kjsx = 0, double jfSL = 0, double dfSL = 0) {
    return QStringLiteral(
               "INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, "
               "fzdm1, jfSL, jfJE, dfSL, dfJE, IsAuto, zdRen) VALUES (%1, %2, 10, %3, "
               "%4, '手工', '%5', %6, %7, %8, %9, %10, %11, 0, '张三');")
        .arg(year)
        .arg(month)
        .arg(pzh)
        .arg(xh)
        .arg(kjdm)
        .arg(kjsx)
        .arg(item)
        .arg(jfSL)
        .arg(jfJE)
        .arg(dfSL)
        .arg(dfJE);
}
QString Account(const QString& dm, int lb, int fx, int sx) {
    return QStringLiteral(
               "INSERT INTO kjkmGL (dm, mc, jc, mj, lb, fx, sx, hb, dj) VALUES "
               "('%1', '科目%1', 1, 1, %2, %3, %4, 0, 0);")
        .arg(dm)
        .arg(lb)
        .arg(fx)
        .arg(sx);
}

// Accounts the cases share: a profit account, an income account carrying quantities, a cost of
// sales account without attribute, an income account without attribute.
const QString kAccounts =
    Account(QStringLiteral("3103"), 2, 1, 0) + Account(QStringLiteral("6051"), 3, 1, 4) +
    Account(QStringLiteral("6401"), 5, 0, 0) + Account(QStringLiteral("6111"), 3, 1, 0);

// An automatic line of amounts only, as AutoLines gives it.
QString A(int pzh, int xh, const QString& kjdm, const QString& jf, const QString& df,
          qint64 item = 0, int kjsx = 0) {
    return QStringLiteral("%1|%2|%3|%4|%5|0|0|0|%6|0|0|%7")
        .arg(pzh)
        .arg(xh)
        .arg(kjdm)
        .arg(item)
        .arg(kjsx)
        .arg(jf, df);
}

QString Number(double v) {
    return QString::number(RoundTo(v, 4), 'f', 4)
        .remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

class AutoVouchersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        ReportDir = dir_.MakeDir(QStringLiteral("reports"));
        ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir));
        QString error;
        ASSERT_TRUE(TestSupport::MakeRegisteredFixtureAccountSet(&error)) << error.toStdString();
        options_.sysDataDir = SysDataDir;
        options_.reportDir = ReportDir;
        options_.autoVouchers = &autoPzs_;
        options_.operatorName = QStringLiteral("期末员");
        options_.checkPassword = [](const QString& typed) { return typed == kPassword; };
    }
    static void Exec(const QString& script) {
        DbConnection conn;
        ASSERT_TRUE(conn.Open(GetDbFullName(QStringLiteral("cw1.mdb"))));
        QString why;
        ASSERT_TRUE(conn.ExecScript(script, &why)) << why.toStdString();
    }
    QmSetOutcome Process(int year, int month) {
        QmSet set;
        set.id = 1;
        set.mc = QStringLiteral("测试账套");
        set.dbName = QStringLiteral("cw1.mdb");
        set.dwsh = QStringLiteral("李四");
        set.dwjz = QStringLiteral("王五");
        set.dwzg = QStringLiteral("赵六");
        set.beginYear = 2023;
        set.beginMonth = 4;
        set.jzYear = 2024;
        set.jzMonth = 12;
        memo_.lines.clear();
        QmRunState state = MakeQmRunState(set, year, month);
        return ProcessQmSet(state, options_, memo_, view_);
    }
    static QStringList Rows(const QString& sql, const QVariantList& params = {}) {
        std::unique_ptr<DbQuery> q;
        QStringList rows;
        if (!OpenQuery(q, QStringLiteral("cw1.mdb"), sql, params)) {
            return {q ? q->ErrorText() : QStringLiteral("no query")};
        }
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList fields;
            for (int i = 0; i < q->FieldCount(); ++i) {
                const QVariant v = q->Value(q->FieldName(i));
                fields << (v.typeId() == QMetaType::Double ? Number(v.toDouble()) : v.toString());
            }
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    // The month's automatic lines: pzh|line|account|item|kjsx|fzsx|jfSL|jfDJ|jfJE|dfSL|dfDJ|dfJE
    static QStringList AutoLines(int year, int month) {
        return Rows(QStringLiteral("SELECT pzh, XhinPzh, kjdm, fzdm1, kjsx, fzsx, jfSL, jfDJ, "
                                   "jfJE, dfSL, dfDJ, dfJE FROM pzGL WHERE IsAuto <> 0 AND year = "
                                   "? AND month = ? ORDER BY pzh, XhinPzh"),
                    {year, month});
    }
    static QStringList Books() {
        return Rows(QStringLiteral("SELECT * FROM pzGL ORDER BY ID")) +
               Rows(QStringLiteral("SELECT * FROM pzYjGL ORDER BY year, month, kjdm, fzdm1"));
    }
    bool MemoHas(const QString& line) const { return memo_.lines.contains(line); }
    std::string Memo() const { return memo_.lines.join(QLatin1Char('\n')).toStdString(); }

    TestSupport::ScratchDir dir_;
    PeriodEndAutoPzs autoPzs_;
    PeriodEndOptions options_;
    MemoLines memo_;
    FakeView view_;
};

// ---- the table of cases ----

struct AutoCase {
    const char* label;
    QString setup;  // definitions, accounts, books
    int year, month;
    QStringList lines;  // the month's automatic lines afterwards
    QStringList memo;   // lines the record holds
    QStringList notMemo = {};
};

const QString kErr = QStringLiteral("　▲错误：");
const QString kCheck = QStringLiteral("　　请到[基础设置－－期末自动生成凭证设置]去检查。");

std::vector<AutoCase> Cases() {
    const QString quarter =
        Def(1, "0", "季1", 1) + Line(1, 1, "1001", "1", "") + Line(1, 2, "4001", "", "平衡数");
    return {
        {"numbered from 1 without manual vouchers; 平衡数 balances debits of 100.00",
         kAccounts + Def(1, "0", "自定义") + Line(1, 1, "1001", "?100", "") +
             Line(1, 2, "4001", "", "平衡数"),
         2024,
         4,
         {A(1, 1, "1001", "100", "0"), A(1, 2, "4001", "0", "100")},
         {QStringLiteral("　△提示：本期没有数据！（系统允许没有数据）"),
          QStringLiteral("自动凭证1：")}},
        {"after the manual vouchers; credit-only line; a line of zero formulas writes nothing",
         Def(1, "0", "公式") + Line(1, 1, "1001", "", "?100+50") +
             Line(1, 2, "1122", "?0", "?0", 1) + Line(1, 3, "4001", "?150", ""),
         2024,
         2,
         {A(2, 1, "1001", "0", "150"), A(2, 3, "4001", "150", "0")},
         {}},
        {"0.10 + 0.20 against 0.30 is balanced",
         Def(1, "0", "分") + Line(1, 1, "1001", "0.10", "") + Line(1, 2, "1001", "0.20", "") +
             Line(1, 3, "4001", "", "0.30"),
         2024,
         4,
         {A(1, 1, "1001", "0.1", "0"), A(1, 2, "1001", "0.2", "0"), A(1, 3, "4001", "0", "0.3")},
         {},
         {QStringLiteral("　　[分] 生成后借贷不平；")}},
        {"a 序列 formula fails: removed, and the next definition takes its number",
         Def(1, "0", "坏") + Line(1, 1, "1001", "?KM序列(1001)", "") +
             Line(1, 2, "4001", "", "平衡数") + Def(2, "0", "好") + Line(2, 1, "1001", "5", "") +
             Line(2, 2, "4001", "", "5"),
         2024,
         4,
         {A(1, 1, "1001", "5", "0"), A(1, 2, "4001", "0", "5")},
         {kErr, QStringLiteral("　　[坏] 错误，没有自动生成，"), kCheck}},
        {"a failing second voucher keeps the first",
         Def(1, "0", "好") + Line(1, 1, "1001", "5", "") + Line(1, 2, "4001", "", "5") +
             Def(2, "0", "坏") + Line(2, 1, "1001", "?(1+2", "") + Line(2, 2, "4001", "", "平衡数"),
         2024,
         4,
         {A(1, 1, "1001", "5", "0"), A(1, 2, "4001", "0", "5")},
         {QStringLiteral("　　[坏] 错误，没有自动生成，")}},
        {"an unbalanced custom voucher is not kept",
         Def(1, "0", "不平") + Line(1, 1, "1001", "5", "") + Line(1, 2, "4001", "", "4"),
         2024,
         4,
         {},
         {kErr, QStringLiteral("　　[不平] 生成后借贷不平；"), kCheck}},
        {"lines that cancel out make no voucher",
         Def(1, "0", "抵消") + Line(1, 1, "1001", "5", "") + Line(1, 2, "1001", "-5", ""),
         2024,
         4,
         {},
         {QStringLiteral("　　[抵消] 生成后没有数据，故没有生成凭证。")}},
        {"a deleted account fails the voucher; letters count 0; 平衡数 on both sides credits",
         Def(1, "0", "删") + Line(1, 1, "9999", "5", "") + Line(1, 2, "4001", "", "5") +
             Def(2, "0", "字母") + Line(2, 1, "1001", "abc", "") + Line(2, 2, "4001", "", "xyz") +
             Def(3, "0", "两边") + Line(3, 1, "1001", "7", "") +
             Line(3, 2, "4001", "平衡数", "平衡数") + Def(4, "0", "长") +
             Line(4, 1, "1001", "?" + QString(199, u'a'), "") + Line(4, 2, "4001", "", "平衡数") +
             Def(5, "0", "删项") + Line(5, 1, "1122", "5", "", 999) + Line(5, 2, "4001", "", "5"),
         2024,
         4,
         {A(1, 1, "1001", "7", "0"), A(1, 2, "4001", "0", "7")},
         {QStringLiteral("　　[删] 错误，没有自动生成，"),
          QStringLiteral("　　[字母] 生成后没有数据，故没有生成凭证。"),
          QStringLiteral("　　[长] 错误，没有自动生成，"),
          QStringLiteral("　　[删项] 错误，没有自动生成，")}},
        {"four quarter-end definitions in May: one line",
         quarter + Def(2, "0", "季2", 1) + Def(3, "0", "季3", 1) + Def(4, "0", "季4", 1),
         2024,
         5,
         {},
         {QStringLiteral("　△提示：一些自动生成的凭证被设置了季末才做，故本月没做。")},
         {QStringLiteral("　△提示：自动凭证 [季1] 本月没做(季末才做)")}},
        {"three quarter-end definitions in May: three lines",
         quarter + Def(2, "0", "季2", 1) + Def(3, "0", "季3", 1),
         2024,
         5,
         {},
         {QStringLiteral("　△提示：自动凭证 [季1] 本月没做(季末才做)"),
          QStringLiteral("　△提示：自动凭证 [季3] 本月没做(季末才做)")}},
        {"March: the quarter-end definition; year end and paused not",
         quarter + Def(2, "0", "年", 2) + Line(2, 1, "1001", "2", "") +
             Line(2, 2, "4001", "", "2") + Def(3, "0", "停", 3) + Line(3, 1, "1001", "3", "") +
             Line(3, 2, "4001", "", "3"),
         2024,
         3,
         {A(1, 1, "1001", "1", "0"), A(1, 2, "4001", "0", "1")},
         {QStringLiteral("　△提示：自动凭证 [年]本月没做(年末才做)"),
          QStringLiteral("　△提示：自动凭证 [停]本月没做(因设了暂停)")}},
        {"December: quarter end and year end, paused not",
         quarter + Def(2, "0", "年", 2) + Line(2, 1, "1001", "2", "") +
             Line(2, 2, "4001", "", "2") + Def(3, "0", "停", 3) + Line(3, 1, "1001", "3", "") +
             Line(3, 2, "4001", "", "3"),
         2024,
         12,
         {A(1, 1, "1001", "1", "0"), A(1, 2, "4001", "0", "1"), A(2, 1, "1001", "2", "0"),
          A(2, 2, "4001", "0", "2")},
         {QStringLiteral("　△提示：自动凭证 [停]本月没做(因设了暂停)")}},
        {"no definition: the three notes",
         QString(),
         2024,
         4,
         {},
         {QStringLiteral("　△提示：[基础设置－期末自动生成凭证设置]没有定义。"),
          QStringLiteral("　　说明：可以不必定义，而在需要时手工输入。"),
          QStringLiteral("　　　　　而如果定义了，则会在此处自动生成。")}},
        {"a custom definition without lines",
         Def(1, "0", "空"),
         2024,
         4,
         {},
         {QStringLiteral("  △提示：自动生成的凭证 [空] 没有定义内容！")}},
        {"only a depreciation definition: the month's depreciation (March's old one replaced)",
         Def(1, "3", "折旧"),
         2024,
         3,
         {A(1, 1, "6602001", "5000", "0"), A(1, 2, "1602", "0", "4000", 8, 13),
          A(1, 3, "1602", "0", "1000", 9, 13)},
         {}},
        {"depreciation capped at the net value, rounding on the last expense line",
         QStringLiteral(
             "INSERT INTO fzkmGL (ID, bh, mc, sx, f_y1, f_m1, f_y2, f_m2, f_per_per, f_kjdm, "
             "f_fzdm1) VALUES (14, 13, '叉车', 0, 2024, 1, 2030, 12, 100, '6602001', 0), "
             "(15, 13, '电脑A', 0, 2024, 1, 2030, 12, 10.004, '6602002', 10), "
             "(16, 13, '电脑B', 0, 2024, 1, 2030, 12, 10.004, '6602002', 10);"
             "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, ncJE, JE, ncSL, SL) VALUES "
             "(2024, 1, '1601', 14, 14, 1000, 1000, 1, 1), (2024, 1, '1602', 14, 13, 999.5, "
             "999.5, 0, 0), (2024, 1, '1601', 15, 14, 500, 500, 1, 1), "
             "(2024, 1, '1601', 16, 14, 500, 500, 1, 1);") +
             Def(1, "3", "折旧"),
         2024,
         4,
         {A(1, 1, "6602001", "5000.5", "0"), A(1, 2, "6602002", "20", "0", 10, 6),
          A(1, 3, "1602", "0", "4000", 8, 13), A(1, 4, "1602", "0", "0.5", 14, 13),
          A(1, 5, "1602", "0", "10", 15, 13), A(1, 6, "1602", "0", "10", 16, 13),
          A(1, 7, "1602", "0", "1000", 9, 13)},
         {}},
        {"an expense on an account neither of attribute 13 nor of cost or expense: attribute 0",
         Account(QStringLiteral("1604"), 1, 0, 6) +
             QStringLiteral("UPDATE fzkmGL SET f_kjdm = '1604' WHERE ID = 9;") +
             Def(1, "3", "折旧"),
         2024,
         4,
         {A(1, 1, "1604", "1000", "0"), A(1, 2, "6602001", "4000", "0"),
          A(1, 3, "1602", "0", "4000", 8, 13), A(1, 4, "1602", "0", "1000", 9, 13)},
         {}},
        {"no attribute-13 account: the block, no voucher",
         QStringLiteral("UPDATE kjkmGL SET sx = 0 WHERE dm = '1602';") + Def(1, "3", "折旧"),
         2024,
         4,
         {},
         {QStringLiteral("　▲[折旧]无法生成，因为会计科目属性的设置不符合要求！"),
          QStringLiteral("　　启用固定资产功能的完整流程请见："),
          QStringLiteral("　　[基础设置]－[会计科目设置]界面上的[如何启用固定资产功能？]")}},
        {"a card charged to an account not in the chart: no voucher, the card named",
         QStringLiteral("UPDATE fzkmGL SET f_kjdm = '9999' WHERE ID = 9;") + Def(1, "3", "折旧"),
         2024,
         4,
         {},
         {QStringLiteral("　▲[折旧]无法生成，因为以下固定资产的折旧费用科目不存在或不是明细科目："),
          QStringLiteral("　　货车")}},
        {"goods sold 5 and returned 5: lines of 0, the number kept",
         kAccounts + Pz(2024, 4, 1, 1, "6051", 0, 500, 5, 4, 0, 5) +
             Pz(2024, 4, 1, 2, "1001", 500, 0) + Pz(2024, 4, 2, 1, "6051", 500, 0, 5, 4, 5, 0) +
             Pz(2024, 4, 2, 2, "1001", 0, 500) +
             Def(1, "1", "成本", 0, "km_sp = '1403001', km_sr = '6051', km_cb = '6401', km_dj = 0"),
         2024,
         4,
         {"3|1|1403001|5|4|0|0|0|0|0|3972.7273|0", "3|2|6401|0|0|0|0|0|0|0|0|0"},
         {}},
        {"moving average: stock 10 worth 123.45, 4 sold",
         kAccounts +
             QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx) VALUES (12, 3, '圆钢', 0);"
                            "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, ncJE, JE, ncSL, SL) "
                            "VALUES (2024, 1, '1403001', 12, 4, 123.45, 123.45, 10, 10);") +
             Pz(2024, 4, 1, 1, "6051", 0, 80, 12, 4, 0, 4) + Pz(2024, 4, 1, 2, "1001", 80, 0) +
             Def(1, "1", "成本", 0, "km_sp = '1403001', km_sr = '6051', km_cb = '6401', km_dj = 0"),
         2024,
         4,
         {"2|1|1403001|12|4|0|0|0|0|4|12.345|49.38", "2|2|6401|0|0|0|0|0|49.38|0|0|0"},
         {}},
        {"last price in the start month: the opening",
         kAccounts + Pz(2023, 4, 6, 1, "6051", 0, 5000, 5, 4, 0, 1) +
             Pz(2023, 4, 6, 2, "1001", 5000, 0) +
             Def(1, "1", "成本", 0, "km_sp = '1403001', km_sr = '6051', km_cb = '6401', km_dj = 1"),
         2023,
         4,
         {"7|1|1403001|5|4|0|0|0|0|1|4000|4000", A(7, 2, "6401", "4000", "0")},
         {}},
        {"last price the month after: the start month's closing",
         kAccounts + Pz(2023, 5, 1, 1, "6051", 0, 5000, 5, 4, 0, 1) +
             Pz(2023, 5, 1, 2, "1001", 5000, 0) +
             Def(1, "1", "成本", 0, "km_sp = '1403001', km_sr = '6051', km_cb = '6401', km_dj = 1"),
         2023,
         5,
         {"2|1|1403001|5|4|0|0|0|0|1|4020|4020", "2|2|6401|0|0|0|0|0|4020|0|0|0"},
         {}},
        {"a cost account with quantities: per item the cost line, then the stock line",
         kAccounts + Account(QStringLiteral("6402"), 5, 0, 4) +
             QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx) VALUES (12, 3, '圆钢', 0);"
                            "INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, ncJE, JE, ncSL, SL) "
                            "VALUES (2024, 1, '1403001', 12, 4, 123.45, 123.45, 10, 10);") +
             Pz(2024, 4, 1, 1, "6051", 0, 80, 12, 4, 0, 4) +
             Pz(2024, 4, 1, 2, "6051", 0, 5000, 5, 4, 0, 1) + Pz(2024, 4, 1, 3, "1001", 5080, 0) +
             Def(1, "1", "成本", 0, "km_sp = '1403001', km_sr = '6051', km_cb = '6402', km_dj = 0"),
         2024,
         4,
         {"2|1|6402|5|4|0|1|3972.7273|3972.73|0|0|0", "2|2|1403001|5|4|0|0|0|0|1|3972.7273|3972.73",
          "2|3|6402|12|4|0|4|12.345|49.38|0|0|0", "2|4|1403001|12|4|0|0|0|0|4|12.345|49.38"},
         {}},
        {"last price for an item without a previous balance: the moving average",
         kAccounts +
             QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx) VALUES (13, 3, '扁钢', 0);") +
             Pz(2024, 4, 1, 1, "1403001", 30, 0, 13, 4, 2, 0) + Pz(2024, 4, 1, 2, "1001", 0, 30) +
             Pz(2024, 4, 2, 1, "6051", 0, 40, 13, 4, 0, 1) + Pz(2024, 4, 2, 2, "1001", 40, 0) +
             Def(1, "1", "成本", 0, "km_sp = '1403001', km_sr = '6051', km_cb = '6401', km_dj = 1"),
         2024,
         4,
         {"3|1|1403001|13|4|0|0|0|0|1|15|15", A(3, 2, "6401", "15", "0")},
         {}},
        {"an item sold with no stock row: no voucher",
         kAccounts +
             QStringLiteral("INSERT INTO fzkmGL (ID, bh, mc, sx) VALUES (14, 3, '角钢', 0);") +
             Pz(2024, 4, 1, 1, "6051", 0, 80, 14, 4, 0, 4) + Pz(2024, 4, 1, 2, "1001", 80, 0) +
             Def(1, "1", "成本", 0, "km_sp = '1403001', km_sr = '6051', km_cb = '6401', km_dj = 0"),
         2024,
         4,
         {},
         {QStringLiteral("　　[成本] 生成后没有数据，故没有生成凭证。")}},
        {"a cost account of attribute 1: nothing, no note",
         kAccounts + Pz(2024, 4, 1, 1, "6051", 0, 80, 5, 4, 0, 4) +
             Pz(2024, 4, 1, 2, "1001", 80, 0) +
             Def(1, "1", "成本", 0, "km_sp = '1403001', km_sr = '6051', km_cb = '1122', km_dj = 0"),
         2024,
         4,
         {},
         {},
         {QStringLiteral("　　[成本] 生成后没有数据，故没有生成凭证。")}},
        {"an income credit of 500 carried to a target without attribute",
         kAccounts + Pz(2024, 4, 1, 1, "1001", 500, 0) + Pz(2024, 4, 1, 2, "6111", 0, 500) +
             Def(1, "2", "结转", 0, "toKjdm = '3103', toKjfx = 1, toUseYe = 0") + From(1, "6111"),
         2024,
         4,
         {"2|1|6111|0|0|0|0|0|500|0|0|0", "2|2|3103|0|0|0|0|0|0|0|0|500"},
         {}},
        {"an itemised target: each source line followed by its target line",
         Account(QStringLiteral("6603"), 5, 0, 6) +
             Def(1, "2", "结转", 0, "toKjdm = '6603', toKjfx = 0, toUseYe = 0") +
             From(1, "6602002"),
         2024,
         4,
         {A(1, 1, "6602002", "0", "700", 10, 6), A(1, 2, "6603", "700", "0", 10, 6)},
         {}},
        {"movements of the year up to the month",
         kAccounts + Pz(2024, 3, 2, 1, "1001", 200, 0) + Pz(2024, 3, 2, 2, "6111", 0, 200) +
             Pz(2024, 4, 1, 1, "1001", 500, 0) + Pz(2024, 4, 1, 2, "6111", 0, 500) +
             Def(1, "2", "结转", 0, "toKjdm = '3103', toKjfx = 1, toUseYe = 1") + From(1, "6111"),
         2024,
         4,
         {A(2, 1, "6111", "700", "0"), A(2, 2, "3103", "0", "700")},
         {}},
        {"a source on the other side than the target is carried with the opposite sign",
         kAccounts + Def(1, "2", "结转", 0, "toKjdm = '3103', toKjfx = 1, toUseYe = 0") +
             From(1, "6602002") + From(1, "") + From(1, "8888"),
         2024,
         4,
         {"1|1|6602002|10|6|0|0|0|-700|0|0|0", "1|2|3103|0|0|0|0|0|0|0|0|-700"},
         {}},
        {"toUseYe 2 in the start month carries the opening",
         Def(1, "2", "上月", 0, "toKjdm = '4001', toKjfx = 0, toUseYe = 2") + From(1, "1001"),
         2023,
         4,
         {"5|1|1001|0|0|0|0|0|0|0|0|6000", "5|2|4001|0|0|0|0|0|6000|0|0|0"},
         {}},
        {"a target of attribute 4 takes quantity 1 at the amount",
         Account(QStringLiteral("1409"), 1, 0, 4) +
             Def(1, "2", "上月", 0, "toKjdm = '1409', toKjfx = 0, toUseYe = 2") + From(1, "1001"),
         2023,
         4,
         {"5|1|1001|0|0|0|0|0|0|0|0|6000", "5|2|1409|0|4|0|1|6000|6000|0|0|0"},
         {}},
        {"toUseYe 2 later carries the previous month's closing",
         Def(1, "2", "上月", 0, "toKjdm = '4001', toKjfx = 0, toUseYe = 2") + From(1, "1001"),
         2023,
         6,
         {"6|1|1001|0|0|0|0|0|0|0|0|7000", "6|2|4001|0|0|0|0|0|7000|0|0|0"},
         {}},
        {"a target that is no account: nothing",
         Def(1, "2", "结转", 0, "toKjdm = '7777', toKjfx = 0, toUseYe = 0") + From(1, "1001"),
         2024,
         4,
         {},
         {}},
    };
}

class AutoVoucherCaseTest : public AutoVouchersTest,
                            public ::testing::WithParamInterface<size_t> {};

TEST_P(AutoVoucherCaseTest, Case) {
    const AutoCase c = Cases()[GetParam()];
    SCOPED_TRACE(c.label);
    if (!c.setup.isEmpty()) {
        Exec(c.setup);
    }
    ASSERT_EQ(Process(c.year, c.month), QmSetOutcome::Done) << Memo();
    EXPECT_EQ(AutoLines(c.year, c.month), c.lines) << Memo();
    for (const QString& line : c.memo) {
        EXPECT_TRUE(MemoHas(line) || view_.captions.contains(line)) << line.toStdString() << "\n"
                                                                    << Memo();
    }
    for (const QString& line : c.notMemo) {
        EXPECT_FALSE(MemoHas(line)) << line.toStdString() << "\n" << Memo();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AutoVoucherCaseTest, ::testing::Range<size_t>(0, Cases().size()));

// A second run gives the same automatic lines in every column but ID; the manual ones stay.  The
// custom voucher reads the month's depreciation account, which only the automatic lines of the
// run before touched: it reads the books after they went.
TEST_F(AutoVouchersTest, SecondRunGivesTheSameLines) {
    Exec(kAccounts + Def(1, "0", "公式") + Line(1, 1, "1001", "?JF1(6602001,2)+1", "") +
         Line(1, 2, "4001", "", "平衡数") +
         Def(2, "2", "结转", 0, "toKjdm = '3103', toKjfx = 0, toUseYe = 0") + From(2, "6602002") +
         Def(3, "3", "折旧"));
    const QString columns = QStringLiteral(
        "year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx, qtxx1, qtxx2, "
        "jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE, IsAuto, IsCheck, IsJZ, zdRen, shRen, jzRen, zgRen, bz");
    const QString manualSql = QStringLiteral("SELECT ID, ") + columns +
                              QStringLiteral(" FROM pzGL WHERE IsAuto = 0 ORDER BY ID");
    const QString autoSql = QStringLiteral("SELECT ") + columns +
                            QStringLiteral(
                                " FROM pzGL WHERE IsAuto <> 0 AND year = 2024 AND "
                                "month = 2 ORDER BY pzh, XhinPzh");
    const QStringList manual = Rows(manualSql);
    ASSERT_EQ(Process(2024, 2), QmSetOutcome::Done) << Memo();
    const QStringList first = Rows(autoSql);
    ASSERT_EQ(Process(2024, 2), QmSetOutcome::Done) << Memo();
    EXPECT_EQ(Rows(autoSql), first);
    EXPECT_EQ(Rows(manualSql), manual);
    // The custom voucher after the manual one, the carry-over and the depreciation after it;
    // the header as the run writes it.
    ASSERT_EQ(first.size(), 2 + 2 + 3) << first.join('\n').toStdString();
    EXPECT_EQ(
        first[0],
        QStringLiteral("2024|2|29|2|1|1|公式|1001|0|0|0|0|||0|0|1|0|0|0|1|0|0|期末员|李四|王五|"
                       "赵六|"));
    EXPECT_TRUE(first[2].startsWith(QStringLiteral("2024|2|29|3|1|1|结转|6602002|6|10|")));
    EXPECT_TRUE(first[4].startsWith(QStringLiteral("2024|2|29|4|1|1|折旧|6602001|")));
}

// A foreign-currency source moved without a foreign amount: its line accepts the zero quantity
// (bz "1"); the total line does not carry the flag.
TEST_F(AutoVouchersTest, ZeroQuantityFlag) {
    Exec(Pz(2024, 4, 1, 1, "1002002001", 100, 0, 4, 1) + Pz(2024, 4, 1, 2, "1001", 0, 100) +
         QStringLiteral("UPDATE pzGL SET fzsx = 1 WHERE fzdm1 = 4 AND year = 2024 AND month = 4;") +
         Def(1, "2", "外币", 0, "toKjdm = '4001', toKjfx = 0, toUseYe = 1") +
         From(1, "1002002001"));
    ASSERT_EQ(Process(2024, 4), QmSetOutcome::Done) << Memo();
    EXPECT_EQ(Rows(QStringLiteral("SELECT XhinPzh, kjdm, fzsx, dfSL, dfJE, jfJE, bz FROM pzGL "
                                  "WHERE IsAuto <> 0 AND year = 2024 AND month = 4 ORDER BY "
                                  "XhinPzh")),
              (QStringList{QStringLiteral("1|1002002001|1|0|100|0|1"),
                           QStringLiteral("2|4001|0|0|0|100|")}));
}

// A trigger refusing the n-th automatic line: the month is rolled back whole, with the error
// block.
TEST_F(AutoVouchersTest, FailureAtTheNthLineRollsTheMonthBack) {
    Exec(kAccounts + Def(1, "0", "公式") + Line(1, 1, "1001", "9", "") +
         Line(1, 2, "4001", "", "平衡数") + Def(2, "3", "折旧") +
         QStringLiteral("CREATE TRIGGER refuse_auto BEFORE INSERT ON pzGL WHEN NEW.IsAuto <> 0 "
                        "AND (SELECT count(*) FROM pzGL WHERE IsAuto <> 0 AND year = 2024 AND "
                        "month = 3) >= 3 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QStringList before = Books();
    ASSERT_EQ(Process(2024, 3), QmSetOutcome::RolledBack);
    EXPECT_EQ(Books(), before);
    for (const QString& line : AutoPzErrorLines()) {
        EXPECT_TRUE(MemoHas(line)) << line.toStdString() << "\n" << Memo();
    }
}

TEST(CalcAutoPzFormula, Texts) {
    ReportFormulaRun run;  // not open: no function is called here
    struct Row {
        const char* text;
        double value;
        bool failed;
    } rows[] = {
        {"", 0, false},          {"  ", 0, false},        {"12", 0, false},   {"?1+2", 3, false},
        {"？2*3", 6, false},     {" ?10/4 ", 2.5, false}, {"?(1+2", 0, true}, {"?", 0, true},
        {"?KM序列(1)", 0, true}, {"?abc", 0, true},
    };
    for (const Row& r : rows) {
        bool failed = false;
        EXPECT_DOUBLE_EQ(CalcAutoPzFormula(QString::fromUtf8(r.text), run, &failed), r.value)
            << r.text;
        EXPECT_EQ(failed, r.failed) << r.text;
    }
}

}  // namespace

// ---- a set made from system 51 ----

namespace {

struct Leaf {
    QString dm;
    int lb = 0;
    int sx = 0;
};

double Sum(const QString& db, const QString& sql, const QVariantList& params) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, db, sql, params)) {
        ADD_FAILURE() << q->ErrorText().toStdString();
        return 0;
    }
    return RoundTo(q->AsDouble(q->FieldName(0)), 2);
}

}  // namespace

// A year of random vouchers on the income and expense leaves of a set made from system 51,
// closed month by month: the shipped carry-overs leave every income and expense leaf at 0 and
// move the month's profit onto 3103 本年利润; in December 3103 goes to 3104005 未分配利润.  A
// custom voucher placed after the carry-overs reads 3103 as carried.
TEST(AutoVouchersSystem51, CarriesTheProfitEveryMonth) {
    ResetProcessState();
    TestSupport::ScratchDir dir;
    SysDataDir = dir.MakeDir(QStringLiteral("sysdata"));
    ReportDir = dir.MakeDir(QStringLiteral("reports"));
    ASSERT_TRUE(TestSupport::CopyShippedSystemDatabases(SysDataDir));
    QString error;
    const QString name = QStringLiteral("五一公司");
    ASSERT_TRUE(TestSupport::CreateSetFromTemplate(51, name, QStringLiteral("五一有限公司"),
                                                   QStringLiteral("1"), &error))
        << error.toStdString();
    const auto readSet = [&] {
        std::unique_ptr<DbQuery> q;
        EXPECT_TRUE(OpenQuery(q, QStringLiteral("cwSys.mdb"),
                              QStringLiteral("select * from ztGL where mc = ?"), {name}));
        return QmSetFromRow(*q);
    };
    const QmSet first = readSet();
    const QString db = first.dbName;
    QFile::remove(SysDataDir + BbdyFileName(first.id));

    std::vector<Leaf> leaves;
    {
        std::unique_ptr<DbQuery> q;
        ASSERT_TRUE(OpenQuery(q, db,
                              QStringLiteral("select dm, lb, sx from kjkmGL where mj <> 0 and lb "
                                             "in (3, 5) order by dm")));
        for (q->First(); !q->Eof(); q->Next()) {
            leaves.push_back({q->AsString(QStringLiteral("dm")), q->AsInt(QStringLiteral("lb")),
                              q->AsInt(QStringLiteral("sx"))});
        }
    }
    ASSERT_GT(leaves.size(), 40u);

    // The vouchers: income credited (now and then debited back), expenses debited, against cash.
    std::mt19937 random(51);
    QString script = QStringLiteral(
        "INSERT INTO pzautoMcGL2 (xh, bh, LB, zy0, fjs, iWhere, iWhen, beginY, beginM, endY, "
        "endM, km_cb_Fzdm1, toFzdm1) VALUES (4, 90, '0', '读利润', 0, 0, 0, 0, 0, 0, 0, 0, 0);"
        "INSERT INTO pzautoDyGL2 (bh, zdy_XhInBH, zdy_Kjdm, zdy_Fzdm1, zdy_jfje, zdy_dfje) VALUES "
        "(90, 1, '1001', 0, '?YE2(3103,0)', NULL), (90, 2, '1001', 0, NULL, '？YE2(3103,0)');");
    for (int month = 1; month <= 12; ++month) {
        for (int pzh = 1; pzh <= 8; ++pzh) {
            const Leaf& leaf = leaves[random() % leaves.size()];
            const double amount = static_cast<double>(random() % 10000000 + 1) / 100;
            const bool back = random() % 5 == 0;
            const bool credit = (leaf.lb == 3) != back;
            script += Pz(2024, month, pzh, 1, leaf.dm, credit ? 0 : amount, credit ? amount : 0, 0,
                         leaf.sx) +
                      Pz(2024, month, pzh, 2, QStringLiteral("1001"), credit ? amount : 0,
                         credit ? 0 : amount);
        }
    }
    {
        DbConnection conn;
        ASSERT_TRUE(conn.Open(GetDbFullName(db)));
        ASSERT_TRUE(conn.ExecScript(script, &error)) << error.toStdString();
    }

    PeriodEndAutoPzs autoPzs;
    PeriodEndOptions options;
    options.sysDataDir = SysDataDir;
    options.reportDir = ReportDir;
    options.autoVouchers = &autoPzs;
    options.operatorName = QStringLiteral("期末员");
    FakeView view;
    const QString leafCodes =
        QStringLiteral("(select dm from kjkmGL where mj <> 0 and lb in (3, 5))");
    double yearProfit = 0;
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        MemoLines memo;
        QmRunState state = MakeQmRunState(readSet(), 2024, month);
        ASSERT_EQ(ProcessQmSet(state, options, memo, view), QmSetOutcome::Done)
            << memo.lines.join('\n').toStdString();
        const auto movement = [&](int lb) {
            return Sum(db,
                       QStringLiteral("select sum(coalesce(dfJE, 0) - coalesce(jfJE, 0)) from "
                                      "pzGL where IsAuto = 0 and year = 2024 and month = ? and "
                                      "kjdm in (select dm from kjkmGL where lb = ?)"),
                       {month, lb});
        };
        // Income less expenses, to the cent.
        const double profit = RoundTo(movement(3) + movement(5), 2);
        yearProfit = RoundTo(yearProfit + profit, 2);
        // Every income and expense leaf ends the month at 0.
        EXPECT_EQ(Sum(db,
                      QStringLiteral("select count(*) from JDY_YM_Kmfz5 where kjdm in ") +
                          leafCodes + QStringLiteral(" and round(jeYE, 2) <> 0"),
                      {QStringLiteral("0"), QStringLiteral("z"), 2024, month}),
                  0)
            << memo.lines.join('\n').toStdString();
        // The custom voucher read 3103 as carried: the year's profit so far.
        EXPECT_DOUBLE_EQ(Sum(db,
                             QStringLiteral("select sum(jfJE) from pzGL where IsAuto <> 0 and "
                                            "year = 2024 and month = ? and zy = '读利润'"),
                             {month}),
                         yearProfit);
        if (month < 12) {
            EXPECT_DOUBLE_EQ(Sum(db,
                                 QStringLiteral("select sum(coalesce(dfJE, 0) - coalesce(jfJE, "
                                                "0)) from pzGL where kjdm = '3103' and year = "
                                                "2024 and month = ?"),
                                 {month}),
                             profit);
        }
    }
    const auto balance = [&](const QString& code) {
        return Sum(db,
                   QStringLiteral("select sum(jeYE) from JDY_YM_Kmfz5 where kjdm = '") + code +
                       QStringLiteral("'"),
                   {QStringLiteral("0"), QStringLiteral("z"), 2024, 12});
    };
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("3103")), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("3104005")), yearProfit);
    EXPECT_NE(yearProfit, 0);
}
