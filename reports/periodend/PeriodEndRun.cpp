#include "reports/periodend/PeriodEndRun.h"

#include <memory>

#include <QFileInfo>

#include "core/app/ZtChooserCore.h"
#include "core/base/MessageService.h"
#include "core/db/BusyTicks.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "reports/ReportFormulaRun.h"
#include "reports/periodend/MemoSink.h"
#include "reports/periodend/MonthReport.h"
#include "reports/periodend/ReportCellWalk.h"

namespace {

// The steps of PrepareQmFormulas on PrgBar2.
constexpr int kPrepareSteps = 10;

QStringList RefusalLines(const QString& first, const QString& second) {
    return {QString(),
            QStringLiteral("　▲错误："),
            first,
            second,
            QString(),
            QStringLiteral("　　处理方法："),
            QStringLiteral("　　请重新正确输入右侧的年月，然后再处理。")};
}

// The set could not be processed: its database could not be opened or was held by another
// period end longer than the busy timeout.
QStringList NotProcessedLines() {
    return {QString(),
            QStringLiteral("　▲错误：账套的数据库现在无法处理，所以本次没有处理！"),
            QString(),
            QStringLiteral("　　处理方法："),
            QStringLiteral("　　请检查是否有他人打开了数据或同时运行该功能，"),
            QStringLiteral("　　请其退出，然后再运行此处功能。")};
}

QStringList RolledBackLines() {
    return {QString(), QStringLiteral("　△提示：本月的凭证、年初数据都已恢复到处理之前，"),
            QStringLiteral("　　　　[记账年月]没有改变，本月报表没有生成。"), QString()};
}

QStringList NextYearFailedLines() {
    return {QStringLiteral("　▲错误：新一年度的数据没有生成。"), QString(),
            QStringLiteral("　　处理方法："),
            QStringLiteral("　　请检查是否有他人打开了数据或同时运行该功能，"),
            QStringLiteral("　　请其退出，然后再运行此处功能。")};
}

QStringList RenumberFailedLines(int month) {
    return {QStringLiteral("　▲错误：") + QString::number(month) +
                QStringLiteral("月份的凭证号没有重排。"),
            QString(), QStringLiteral("　　处理方法："),
            QStringLiteral("　　请检查是否有他人打开了数据或同时运行该功能，"),
            QStringLiteral("　　请其退出，然后再运行此处功能。")};
}

QStringList NoHbCodeLines() {
    return {QStringLiteral("　▲错误："),
            QStringLiteral("　　你没有选择货币性代码(即现金/银行存款等科目)"),
            QStringLiteral("　　这样无法生成现金流量报表。"),
            QStringLiteral("　　若有类似[流入/流出]公式则以零替代。"),
            QString(),
            QStringLiteral("　　处理方法："),
            QStringLiteral("　　在[基础设置]－[会计科目设置]中，"),
            QStringLiteral("　　将现金、银行存款等科目的货币属性设为：是。")};
}

// The codes of the monetary accounts in the chart's own order.
QStringList LoadHbCodes(DbConnection& conn) {
    QStringList codes;
    std::unique_ptr<DbQuery> qry;
    if (OpenQueryInConn(qry, conn, QStringLiteral("select dm from kjkmGL where hb <> 0"))) {
        for (qry->First(); !qry->Eof(); qry->Next()) {
            codes.append(qry->AsString(QStringLiteral("dm")));
        }
    }
    CloseQuery(qry);
    return codes;
}

}  // namespace

QmSet QmSetFromRow(const DbQuery& row) {
    QmSet set;
    set.id = row.AsInt(QStringLiteral("ID"));
    set.mc = row.AsString(QStringLiteral("mc"));
    set.dbName = row.AsString(QStringLiteral("dbname"));
    set.dwmc = row.AsString(QStringLiteral("dwmc"));
    set.dwzg = row.AsString(QStringLiteral("dwzg"));
    set.dwkj = row.AsString(QStringLiteral("dwkj"));
    set.dwjz = row.AsString(QStringLiteral("dwjz"));
    set.dwsh = row.AsString(QStringLiteral("dwsh"));
    set.beginYear = row.AsInt(QStringLiteral("beginYear"));
    set.beginMonth = row.AsInt(QStringLiteral("beginMonth"));
    set.jzYear = row.AsInt(QStringLiteral("jzYear"));
    set.jzMonth = row.AsInt(QStringLiteral("jzMonth"));
    return set;
}

QmRunState MakeQmRunState(const QmSet& set, int year, int month) {
    QmRunState state;
    state.set = set;
    state.QmYear = year;
    state.QmMonth = month;
    state.QmBbdyFile = BbdyFileName(set.id);
    state.QmReportFile = MonthReportFileName(set.id, year, month);
    return state;
}

QStringList QmExplanationLines() {
    return {
        QString(),
        QStringLiteral("●在这里，系统将自动按顺序完成以下流程："),
        QString(),
        QStringLiteral("　1)根据[基础设置]-[期末凭证设置]中的设置自动产生结转凭证；"),
        QStringLiteral("　　如果不想让系统自动运行之，则可在[期末凭证设置]中暂停之；"),
        QStringLiteral("　2)如果是12月份，则自动产生下一年度初始余额；"),
        QStringLiteral("　3)根据[基础设置]-[报表设计]中的设置自动产生报表；"),
        QStringLiteral("　4)如果成功，则[记账年月]变成下一个月份。"),
        QString(),
        QStringLiteral("●说明："),
        QString(),
        QStringLiteral("1)左边账套名称后面的[记账年月]是指输入凭证时的默认年月；"),
        QStringLiteral("　　　只是让你看，不用去管它！"),
        QStringLiteral("　右边的年、月是指你现在要处理的年月；需要手工输入；"),
        QString(),
        QStringLiteral("2)每次[期末处理]完一个月份，[记账年月]就往后挪一个月，即："),
        QStringLiteral("　处理完5月份，[记账年月]就变成了6月份，"),
        QStringLiteral("　处理完6月份，[记账年月]就变成了7月份，"),
        QStringLiteral("　、、、、、、以此类推；"),
        QStringLiteral("　如果再去处理了5月份，则[记账年月]就又变成了6月份。"),
        QString(),
        QStringLiteral("　处理完毕后，这个[记账年月]就会显示在左边账套名称后面的"),
        QStringLiteral("　　　　　　　[记账年月]里(取代当前的)。"),
        QString(),
        QStringLiteral("3)[记账年月]的作用就是："),
        QStringLiteral("　当进入[凭证输入]时，[记账年月]自动作为凭证的年月，"),
        QStringLiteral("　这样就不需要每次输入凭证的年月(当然还可以更改为别的年月)。"),
        QString(),
        QStringLiteral("4)右边年、月可以小于、或等于左边账套名称后面的[记账年月]，"),
        QStringLiteral("　　　但不能大于左边账套名称后面的[记账年月]。"),
        QStringLiteral("　如果要处理的年月大于左边账套名称后面的[记账年月]，"),
        QStringLiteral("　　　那么可以从这个[记账年月]逐月处理到现在的年月。"),
        QString(),
        QStringLiteral("5)本处期末处理后，如果你又增、删、改了以前月份的凭证，那么："),
        QStringLiteral("　只要从那个月份开始，逐月进行“期末处理”即可。"),
        QStringLiteral("　　　　(处理前不必手工清除那些系统自动结转的凭证)，"),
        QStringLiteral("　　　　(系统会自动先删除、再重新生成那些自动凭证)。"),
        QString(),
        QStringLiteral("6)处理完毕，即可在[数据输出]-[会计报表]中查询打印报表。"),
        QString(),
    };
}

QStringList QmClosingTipLines(int month) {
    QStringList lines{
        QString(),
        QStringLiteral("△提示：如果没有提示错误，"),
        QStringLiteral("　　　　则可以在[数据输出]-[会计报表]中查看报表了。"),
        QString(),
        QStringLiteral("　　　　如果再发现以前月份有错，可以再去增/删/改以前的凭证，"),
        QStringLiteral("　　　　然后只要再做一下这里的〖期末处理〗即可。"),
        QStringLiteral("　　　（从增/删/改的那个月份开始，一直做到现在的月份）"),
        QString()};
    if (month == 12) {
        lines << QStringLiteral("　　　　处理完第12月份后，如果没有错误，")
              << QStringLiteral("　　　　就可以直接做下年度的凭证了，而不需要再做其它任何事情了！");
    }
    return lines;
}

QString QmElapsedLine(qint64 seconds) {
    return QStringLiteral("---------- 本次处理共耗时：") + QString::number(seconds) +
           QStringLiteral(" 秒 ----------");
}

bool QmNeedsPassword(int year, int month, int jzYear, int jzMonth) {
    return year < jzYear && !(jzMonth < 6 && month > 6);
}

bool CheckQmMonth(const QmRunState& state, const PeriodEndOptions& options, MemoSink& memo,
                  PeriodEndView& view) {
    const QmSet& set = state.set;
    const int year = state.QmYear;
    const int month = state.QmMonth;
    memo.Add(QString());
    memo.Add(QStringLiteral("●账套之：") + set.mc);
    if (year < set.beginYear || (year == set.beginYear && month < set.beginMonth)) {
        memo.Add(RefusalLines(QStringLiteral("　　你在右侧所输入的年月不能小于该账套的启用年月！"),
                              QStringLiteral("　　小于启用年月就无法处理，所以本次没有处理！")));
        return false;
    }
    if (QmNeedsPassword(year, month, set.jzYear, set.jzMonth)) {
        const std::optional<QString> typed = view.AskPassword();
        if (!typed) {
            memo.Add({QString(), QStringLiteral("　△提示：本次没有处理！"), QString()});
            return false;
        }
        if (!options.checkPassword || !options.checkPassword(*typed)) {
            memo.Add(
                {QString(), QStringLiteral("　△提示：要求确认的密码不符，没有处理！"), QString()});
            return false;
        }
    }
    if (year > set.jzYear || (year == set.jzYear && month > set.jzMonth)) {
        QStringList lines = RefusalLines(
            QStringLiteral("　　你在右侧所输入的年月不能大于左侧账套后面所显示的记账年月！"),
            QStringLiteral("　　所以本次没有处理！"));
        lines << QStringLiteral("　　如：可以输入　") + QString::number(set.jzYear) +
                     QStringLiteral("年") + QString::number(set.jzMonth) + QStringLiteral("月");
        memo.Add(lines);
        return false;
    }
    if (set.dbName.isEmpty()) {
        memo.Add({QString(), QStringLiteral("　▲严重错误：账套没有对应的数据库！"),
                  QStringLiteral("　　处理方法：（严重！无法处理）！")});
        return false;
    }
    if (!ZtDbExists(set.dbName, false)) {
        memo.Add({QString(), QStringLiteral("　▲严重错误：账套对应的数据库不存在！"),
                  QStringLiteral("　　处理方法：（严重！无法处理）！")});
        return false;
    }
    if (!QFileInfo::exists(options.sysDataDir + state.QmBbdyFile)) {
        memo.Add(BbdyFileLines(0, options.sysDataDir, state.QmBbdyFile));
    }
    return true;
}

bool MakeNextYearNc(DbConnection& conn, int year, QString* error) {
    QString why;
    const auto fail = [&] {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (!conn.InTransaction()) {
        why = QStringLiteral("MakeNextYearNc: no open transaction");
        return fail();
    }
    if (!conn.Exec(QStringLiteral("DELETE FROM yeGL WHERE year = ?"), {year + 1}, &why)) {
        return fail();
    }
    // Nc6 of `year` (its parameter bound first), rounded with the project's rule by the
    // registered round(), in Nc6's order; the four cumulative columns stay unwritten.
    if (!conn.Exec(QStringLiteral("INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, "
                                  "ncSL, JE, SL) "
                                  "SELECT year, 1, kjdm, fzdm1, kjsx, fzsx, ncJE, ncSL, JE, SL "
                                  "FROM (SELECT year, kjdm, fzdm1, coalesce(kjsx, 0) AS kjsx, "
                                  "coalesce(fzsx, 0) AS fzsx, round(ncJE, 2) AS ncJE, "
                                  "round(ncSL, 4) AS ncSL, round(JE, 2) AS JE, round(SL, 4) AS SL "
                                  "FROM Nc6) "
                                  "WHERE ncJE <> 0 OR ncSL <> 0 OR JE <> 0 OR SL <> 0 "
                                  "ORDER BY kjdm, fzdm1"),
                   {year}, &why)) {
        return fail();
    }
    return true;
}

namespace {

// PrepareQmFormulas with Reopen false: the context of the set and month, the monetary codes and
// the formula run opened on the set's connection; PrgBar2 over its steps.
void PrepareQmFormulas(QmRunState& state, DbConnection& conn, ReportFormulaRun& run, MemoSink& memo,
                       PeriodEndView& view) {
    SeriesProgress& bar = view.StepBar();
    bar.Begin(kPrepareSteps, QString());
    state.QmHbCodes = LoadHbCodes(conn);
    ReportFormulaContext context;
    context.FormulaDbFile = state.set.dbName;
    context.FormulaDwmc = state.set.dwmc;
    context.FormulaDwzg = state.set.dwzg;
    context.FormulaDwkj = state.set.dwkj;
    context.FormulaYear = state.QmYear;
    context.FormulaMonth = state.QmMonth;
    context.FormulaMonth1 = 1;
    context.FormulaMonth2 = state.QmMonth;
    context.FormulaBeginYear = state.set.beginYear;
    context.FormulaBeginMonth = state.set.beginMonth;
    context.FormulaHbCodes = state.QmHbCodes;
    bar.Step();
    // A read that fails leaves the families answering 0; the formulas say so in their cells.
    (void)run.Open(context, conn);
    for (int i = 1; i < kPrepareSteps; ++i) {
        bar.Step();
    }
    if (state.QmHbCodes.isEmpty()) {
        memo.Add(NoHbCodeLines());
    }
}

}  // namespace

QmSetOutcome ProcessQmSet(QmRunState& state, const PeriodEndOptions& options, MemoSink& memo,
                          PeriodEndView& view) {
    // A notice that comes while the set's transaction holds the write lock waits for the end.
    const MessageDeferral deferral;
    if (!CheckQmMonth(state, options, memo, view)) {
        return QmSetOutcome::Refused;
    }
    DbConnection conn;
    if (!conn.Open(GetDbFullName(state.set.dbName))) {
        memo.Add(NotProcessedLines());
        return QmSetOutcome::RolledBack;
    }
    // BEGIN IMMEDIATE: a second period end of this set waits here for the first.
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        memo.Add(NotProcessedLines());
        return QmSetOutcome::RolledBack;
    }
    // The window repaints within the long statements of the set's connection too.
    const BusyTicks busy(
        conn, [&view] { view.Busy(); }, options.busyEvery);
    ReportFormulaRun run;
    PrepareQmFormulas(state, conn, run, memo, view);
    view.Repaint();

    bool ok = true;
    if (options.autoVouchers) {
        AutoVoucherStep step{conn, state, run, memo, options.operatorName, &view};
        ok = options.autoVouchers->MakeAutoPzs(step);
        view.Repaint();
    }
    if (ok && options.sortPzh) {
        switch (RenumberPzhInConn(conn, state.QmYear, state.QmMonth, false)) {
            case RenumberResult::Renumbered:
                memo.Add(QStringLiteral("☆") + QString::number(state.QmMonth) +
                         QStringLiteral("月份的凭证号已经重排。"));
                break;
            case RenumberResult::Unchanged:
                break;
            case RenumberResult::Failed:
                memo.Add(RenumberFailedLines(state.QmMonth));
                ok = false;
                break;
        }
    }
    view.Repaint();
    if (ok && state.QmMonth == 12 && !MakeNextYearNc(conn, state.QmYear)) {
        memo.Add(NextYearFailedLines());
        ok = false;
    }
    view.Repaint();
    if (ok && !tx.Commit()) {
        memo.Add(NotProcessedLines());
        ok = false;
    }
    if (!ok) {
        run.Free();
        tx.Rollback();
        memo.Add(RolledBackLines());
        return QmSetOutcome::RolledBack;
    }

    const QString bbdyPath = options.sysDataDir + state.QmBbdyFile;
    if (QFileInfo::exists(bbdyPath)) {
        (void)run.Reopen();
        view.Repaint();
        RunCellFormulas formulas(run);
        MakeMonthReport(bbdyPath, options.reportDir + state.QmReportFile, options.sysDataDir,
                        state.QmBbdyFile, formulas, memo, &view.StepBar());
        view.Repaint();
    }
    run.Free();

    const int jzYear = state.QmMonth == 12 ? state.QmYear + 1 : state.QmYear;
    const int jzMonth = state.QmMonth == 12 ? 1 : state.QmMonth + 1;
    QString why;
    if (!ExecSql(QStringLiteral("cwSys.mdb"),
                 QStringLiteral("UPDATE ztGL SET jzYear = ?, jzMonth = ? WHERE ID = ?"),
                 {jzYear, jzMonth, state.set.id}, &why)) {
        memo.Add({QStringLiteral("　▲错误：[记账年月]没有改变。"), QString(),
                  QStringLiteral("　　处理方法："),
                  QStringLiteral("　　请检查是否有他人打开了数据或同时运行该功能，"),
                  QStringLiteral("　　请其退出，然后再运行此处功能。")});
    }
    return QmSetOutcome::Done;
}
