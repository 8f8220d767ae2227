// The period end of one account set on the skewed books of the report benchmark (SkewedBooks.h,
// 1,000,000 lines of 2024 and a tenth more in 2023), December 2024, through the run the window
// drives (ProcessQmSet): one transaction on the set's connection with the automatic vouchers
// (here a stand-in: the carry-over of every income and expense leaf into 4103, its amounts read
// by CW through the run, the caches reopened after it, as the automatic vouchers do), the
// carry-forward into 2025's opening rows from Nc6, the commit, and the month report of a
// three-sheet definition:
//   资产负债表  the year opening and month-end balance (CW 1 and 6) of every first-level account,
//              with the sheet's own sums
//   利润表      本月 and 本年累计 of the income and expense accounts: their flows into and from
//              4103 (FLOW_THIS_YM, FLOW_THIS_Y1M) and CW 2 to 5, with the sheet's own sums
//   科目表      会计科目代码序列() and 会计科目金额序列() down over the whole chart
// then the bookkeeping month.
//
// Printed (medians):
//   whole     the whole period end of the set (what the window's click costs per set)
//   report    the month report alone on caches already open (walk, fill and save)
//   repaint   the longest time between two repaints the run asked for during the whole period end
// each without and with the window's turns within long statements of the set's connection
// (PeriodEndView::Busy, which the run's BusyTicks calls), one run of each in turn.
//
// Usage (the books: bench_report_formulas setup <folder> <blank cwWrk.mdb>):
//   bench_period_end <folder> [runs]      works on a copy of <folder>/cw1.mdb in <folder>/qm/

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "bench/BenchTiming.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbSchema.h"
#include "core/db/MonthSums.h"
#include "core/db/MyDBUtils.h"
#include "core/workbook/NewWorkbook.h"
#include "reports/FormulaEvaluator.h"
#include "reports/ReportFormulaRun.h"
#include "reports/periodend/MemoSink.h"
#include "reports/periodend/MonthReport.h"
#include "reports/periodend/PeriodEndRun.h"
#include "reports/periodend/ReportCellWalk.h"
#include "reports/series/SeriesFormulas.h"

namespace {

using namespace BenchTiming;

constexpr int kYear = 2024;
constexpr int kMonth = 12;

QStringList Codes(const QString& where) {
    std::unique_ptr<DbQuery> q;
    QStringList codes;
    if (!OpenQuery(q, QStringLiteral("cw1.mdb"),
                   QStringLiteral("SELECT dm FROM kjkmGL WHERE ") + where + " ORDER BY dm")) {
        Fail(q ? q->ErrorText() : QStringLiteral("kjkmGL"));
    }
    for (q->First(); !q->Eof(); q->Next()) {
        codes << q->AsString(QStringLiteral("dm"));
    }
    return codes;
}

// Carries every income and expense leaf's month-end balance into 4103, one voucher.
class CarryOver final : public PeriodEndAutoVouchers {
public:
    explicit CarryOver(QStringList leaves) : leaves_(std::move(leaves)) {}
    bool MakeAutoPzs(AutoVoucherStep& step) override {
        int deleted = 0;
        QString why;
        if (!DeleteLinesKeepingMonthSums(step.conn,
                                         QStringLiteral("year = ? AND month = ? AND IsAuto <> 0"),
                                         {step.state.QmYear, step.state.QmMonth}, &deleted, &why)) {
            step.memo.Add(why);
            return false;
        }
        // The next voucher number of the month.
        int pzh = 1;
        {
            std::unique_ptr<DbQuery> q;
            if (OpenQueryInConn(q, step.conn,
                                QStringLiteral("SELECT max(pzh) AS m FROM pzGL WHERE year = ? AND "
                                               "month = ?"),
                                {step.state.QmYear, step.state.QmMonth})) {
                pzh = q->AsInt(QStringLiteral("m")) + 1;
            }
        }
        int line = 0;
        for (const QString& leaf : leaves_) {
            const FormulaResult ye = CalcFormula(QStringLiteral("CW(%1,6)").arg(leaf),
                                                 step.formulas.Context(), step.formulas);
            const double amount = ye.value.toDouble();
            if (!ye.errText.isEmpty() || amount == 0) {
                continue;
            }
            const bool revenue = leaf.startsWith(QLatin1String("60"));
            for (const auto& [code, debit] :
                 {std::pair{leaf, revenue}, std::pair{QStringLiteral("4103"), !revenue}}) {
                if (!step.conn.Exec(
                        QStringLiteral("INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, "
                                       "kjdm, jfJE, dfJE, IsAuto, zdRen) VALUES (?, ?, 31, ?, ?, "
                                       "'结转损益', ?, ?, ?, 1, ?)"),
                        {step.state.QmYear, step.state.QmMonth, pzh, ++line, code,
                         debit ? amount : 0.0, debit ? 0.0 : amount, step.operatorName},
                        &why)) {
                    step.memo.Add(why);
                    return false;
                }
            }
        }
        lines = line;
        return step.formulas.Reopen();
    }
    int lines = 0;

private:
    QStringList leaves_;
};

class View final : public PeriodEndView, public SeriesProgress {
public:
    SeriesProgress& StepBar() override { return *this; }
    void Begin(int, const QString&) override { Mark(); }
    void Step() override {
        if (++steps_ % 2048 == 0) {
            Mark();
        }
    }
    void Repaint() override { Mark(); }
    // The window's turn within a long statement (BusyTicks): counted only with `busy`.
    void Busy() override {
        if (busy) {
            Mark();
        }
    }
    bool busy = false;
    std::optional<QString> AskPassword() override { return std::nullopt; }
    void Mark() {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    void Reset() {
        last = Clock::now();
        longest = 0;
    }
    Clock::time_point last = Clock::now();
    double longest = 0;

private:
    int steps_ = 0;
};

void WriteDefinition(const QString& path) {
    Xlsx::NewWorkbook nb;
    Xlsx::NewSheet& bs = nb.AddSheet(QStringLiteral("资产负债表"));
    bs.SetText(1, 1, QStringLiteral("资产负债表"));
    bs.SetText(2, 1, QStringLiteral("?DWMC2()"));
    int row = 3;
    const QStringList firsts = Codes(QStringLiteral("jc = 1"));
    for (const QString& code : firsts) {
        bs.SetText(row, 1, code);
        bs.SetText(row, 2, QStringLiteral("?CW(%1,1)").arg(code));
        bs.SetText(row, 3, QStringLiteral("?CW(%1,6)").arg(code));
        ++row;
    }
    bs.SetFormula(row, 2, QStringLiteral("SUM(B3:B%1)").arg(row - 1));
    bs.SetFormula(row, 3, QStringLiteral("SUM(C3:C%1)").arg(row - 1));

    Xlsx::NewSheet& is = nb.AddSheet(QStringLiteral("利润表"));
    is.SetText(1, 1, QStringLiteral("利润表"));
    row = 2;
    for (const QString& code : Codes(QStringLiteral("jc = 1 AND dm LIKE '6%'"))) {
        const bool revenue = code.startsWith(QLatin1String("60"));
        const QString flow =
            revenue ? QStringLiteral("%1(4103,%2)") : QStringLiteral("%1(%2,4103)");
        is.SetText(row, 1, code);
        is.SetText(row, 2, QStringLiteral("?") + flow.arg(QStringLiteral("FLOW_THIS_YM"), code));
        is.SetText(row, 3, QStringLiteral("?") + flow.arg(QStringLiteral("FLOW_THIS_Y1M"), code));
        is.SetText(row, 4, QStringLiteral("?CW(%1,%2)").arg(code).arg(revenue ? 3 : 2));
        is.SetText(row, 5, QStringLiteral("?CW(%1,%2)").arg(code).arg(revenue ? 5 : 4));
        ++row;
    }
    for (int col = 2; col <= 5; ++col) {
        const QChar c(u'A' + col - 1);
        is.SetFormula(row, col, QStringLiteral("SUM(%12:%1%2)").arg(c).arg(row - 1));
    }
    is.SetFormula(row + 1, 2, QStringLiteral("'资产负债表'!C%1").arg(firsts.size() + 3));

    Xlsx::NewSheet& chart = nb.AddSheet(QStringLiteral("科目表"));
    chart.SetText(1, 1, QStringLiteral("科目"));
    chart.SetText(2, 1, QStringLiteral("?会计科目代码序列()"));
    chart.SetText(2, 2, QStringLiteral("?会计科目金额序列()"));
    QString error;
    QFile::remove(path);
    if (!nb.Save(path, &error)) {
        Fail(error);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_period_end <folder> [runs]\n");
        return 2;
    }
    const QString books = QDir(args[1]).absoluteFilePath(QStringLiteral("cw1.mdb"));
    const int runs = std::max(1, args.size() > 2 ? args[2].toInt() : 3);
    const QString work = QDir(args[1]).absoluteFilePath(QStringLiteral("qm")) + u'/';
    QDir(work).removeRecursively();
    QDir().mkpath(work + QStringLiteral("报表"));
    SysDataDir = work;
    ReportDir = work + QStringLiteral("报表/");
    if (!QFile::copy(books, work + QStringLiteral("cw1.mdb"))) {
        Fail(QStringLiteral("cannot copy %1").arg(books));
    }
    {
        DbConnection sys;
        QString error;
        if (!sys.OpenOrCreate(work + QStringLiteral("cwSys.mdb")) ||
            !DbSchema::CreateTables(sys, DbSchema::DbKind::System, &error)) {
            Fail(error.isEmpty() ? sys.ErrorText() : error);
        }
    }
    if (!ExecSql(QStringLiteral("cwSys.mdb"),
                 QStringLiteral("INSERT INTO ztGL (ID, mc, xh, dbname, beginYear, beginMonth, "
                                "jzYear, jzMonth, dwmc) VALUES (1, '基准账套', '001', 'cw1.mdb', "
                                "2023, 1, 2024, 12, '测试单位')"))) {
        Fail(QStringLiteral("ztGL"));
    }
    WriteDefinition(work + BbdyFileName(1));
    CarryOver carry(Codes(QStringLiteral("mj = 1 AND dm LIKE '6%'")));

    QmSet set;
    set.id = 1;
    set.mc = QStringLiteral("基准账套");
    set.dbName = QStringLiteral("cw1.mdb");
    set.dwmc = QStringLiteral("测试单位");
    set.beginYear = 2023;
    set.beginMonth = 1;
    set.jzYear = kYear;
    set.jzMonth = kMonth;
    PeriodEndOptions options;
    options.autoVouchers = &carry;
    options.sortPzh = true;
    options.sysDataDir = SysDataDir;
    options.reportDir = ReportDir;
    options.operatorName = QStringLiteral("基准");

    std::vector<double> whole, report, repaint, wholeBusy, repaintBusy;
    for (int r = 0; r < 2 * runs; ++r) {
        // Each run twice: without the window's turns within long statements (as before) and
        // with them.
        const bool busy = r % 2 == 1;
        MemoLines memo;
        View view;
        view.busy = busy;
        view.Reset();
        QmRunState state = MakeQmRunState(set, kYear, kMonth);
        const auto start = Clock::now();
        const QmSetOutcome outcome = ProcessQmSet(state, options, memo, view);
        view.Mark();
        (busy ? wholeBusy : whole).push_back(Ms(start));
        (busy ? repaintBusy : repaint).push_back(view.longest);
        if (outcome != QmSetOutcome::Done) {
            Fail(memo.lines.join(u'\n'));
        }
        if (busy) {
            continue;
        }
        // The report alone on open caches.
        ReportFormulaRun run;
        ReportFormulaContext context;
        context.FormulaDbFile = set.dbName;
        context.FormulaDwmc = set.dwmc;
        context.FormulaYear = kYear;
        context.FormulaMonth = kMonth;
        context.FormulaMonth1 = 1;
        context.FormulaMonth2 = kMonth;
        context.FormulaBeginYear = set.beginYear;
        context.FormulaBeginMonth = set.beginMonth;
        context.FormulaHbCodes = state.QmHbCodes;
        if (!run.Open(context)) {
            Fail(QStringLiteral("open"));
        }
        RunCellFormulas formulas(run);
        MemoLines reportMemo;
        const auto at = Clock::now();
        if (MakeMonthReport(SysDataDir + state.QmBbdyFile, ReportDir + state.QmReportFile,
                            SysDataDir, state.QmBbdyFile, formulas, reportMemo,
                            nullptr) != MonthReportOutcome::Written) {
            Fail(reportMemo.lines.join(u'\n'));
        }
        report.push_back(Ms(at));
        if (r == 0) {
            std::printf("memo: %s\n", qPrintable(memo.lines.join(QStringLiteral(" / "))));
            std::printf("carry-over lines: %d\n", carry.lines);
        }
    }
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const double load =
        loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().split(' ').value(0).toDouble() : 0;
    std::printf("medians of %d runs, load %.1f\n", runs, load);
    std::printf("whole    %8.1f ms   with turns within statements %8.1f ms\n", Median(whole),
                Median(wholeBusy));
    std::printf("report   %8.1f ms\n", Median(report));
    std::printf(
        "repaint  %8.1f ms   with turns within statements %8.1f ms (longest pause "
        "between repaints)\n",
        Median(repaint), Median(repaintBusy));
    QDir(work).removeRecursively();
    return 0;
}
