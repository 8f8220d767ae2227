#pragma once
// The period-end run 期末处理 without widgets: what the window TfrmPzQm shows before a run, the
// run state of the set being processed, its admission, and the work per set:
//
//   admission (CheckQmMonth) -> formula run on the set's connection (PrepareQmFormulas)
//   -> automatic vouchers (PeriodEndAutoVouchers) -> closing gaps in voucher numbers (optional)
//   -> December: next year's opening balances (MakeNextYearNc) -> commit
//   -> month report (MonthReport.h, from the committed books) -> bookkeeping month
//
// The database work of one set and month is all or nothing: the automatic vouchers, the
// renumbering and the carry-forward run in one transaction on the connection the formula run
// reads (so a later formula sees the lines an earlier step wrote).  A failure rolls all of it
// back, the record names the step, and neither the report nor the bookkeeping month is made.
// The bookkeeping month is written after the commit; a report that fails does not stop it.  A
// second program copy closing the same set waits for the first (the database's busy timeout)
// and, when it still cannot begin, records the set as not processed.
//
// Pinyin glosses: qm 期末 period end, zt 账套 account set, jz 记账 bookkeeping, bbdy 报表定义
// report definition, hb 货币 monetary (cash and bank accounts), nc 年初 year opening.

#include <chrono>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

class DbConnection;
class DbQuery;
class MemoSink;
class PeriodEndView;
class ReportFormulaRun;
class SeriesProgress;

// One ztGL row as the run reads it.
struct QmSet {
    int id = 0;
    QString mc;      // name
    QString dbName;  // database file, a bare name under SysDataDir
    QString dwmc, dwzg, dwkj, dwjz, dwsh;
    int beginYear = 0, beginMonth = 0;
    int jzYear = 0, jzMonth = 0;
};

// The current row of a ztGL query.
QmSet QmSetFromRow(const DbQuery& row);

// The run state of the set being processed.
struct QmRunState {
    QmSet set;
    int QmYear = 0;
    int QmMonth = 0;
    QString QmBbdyFile;    // BbdyFileName
    QString QmReportFile;  // MonthReportFileName
    QStringList QmHbCodes;
};
QmRunState MakeQmRunState(const QmSet& set, int year, int month);

// What the automatic vouchers step gets: the set's connection inside its transaction, the run
// state, the formula run opened on that connection (reopen it after writing lines that later
// formulas read), and the record.
struct AutoVoucherStep {
    DbConnection& conn;
    const QmRunState& state;
    ReportFormulaRun& formulas;
    MemoSink& memo;
    QString operatorName;           // CurUserMc: the preparer of the vouchers
    PeriodEndView* view = nullptr;  // the step bar and its caption, when there is a window
};

// The automatic vouchers of period end: deletes the month's automatic vouchers of the set and
// makes them again from the set's definitions, on `step.conn`, writing its own lines.  False
// when the set's database work must be rolled back (its lines then say why).
class PeriodEndAutoVouchers {
public:
    virtual ~PeriodEndAutoVouchers() = default;
    virtual bool MakeAutoPzs(AutoVoucherStep& step) = 0;
};

// What the run needs of its window.
class PeriodEndView {
public:
    virtual ~PeriodEndView() = default;
    // The bar of one set's steps (PrgBar2 and lblPrg2).
    virtual SeriesProgress& StepBar() = 0;
    // The caption of the step bar (lblPrg2) while the bar goes on.
    virtual void StepCaption(const QString& caption) { (void)caption; }
    virtual void Repaint() = 0;
    // Called while a long statement on the set's connection runs, at most once each
    // PeriodEndOptions::busyEvery: the window repaints and its bar moves.  It must not touch the
    // set's database.
    virtual void Busy() { Repaint(); }
    // The prompt "请再次确认！"; nothing when cancelled.
    virtual std::optional<QString> AskPassword() = 0;
};

struct PeriodEndOptions {
    bool sortPzh = false;                           // chkSortPzh
    PeriodEndAutoVouchers* autoVouchers = nullptr;  // none: the step makes nothing
    QString operatorName;
    QString sysDataDir;  // SysDataDir: the definitions
    QString reportDir;   // ReportDir: the month reports
    // The re-check of the login password (RecheckLoginPassword).
    std::function<bool(const QString&)> checkPassword;
    // How often at most the run calls PeriodEndView::Busy while a statement runs.
    std::chrono::milliseconds busyEvery{150};
};

// ---- texts ----
// The explanation Memo1 shows before a run.
QStringList QmExplanationLines();
// The tips after the run; for December the lines on the next year too.
QStringList QmClosingTipLines(int month);
QString QmElapsedLine(qint64 seconds);

// A month of an earlier year asks for the login password again, except July to December while
// the bookkeeping month is January to May.
bool QmNeedsPassword(int year, int month, int jzYear, int jzMonth);

// The admission of the set in `state`: its heading, then its refusal block and false, or true
// (after the explanation of a missing definition when there is none).
bool CheckQmMonth(const QmRunState& state, const PeriodEndOptions& options, MemoSink& memo,
                  PeriodEndView& view);

enum class QmSetOutcome {
    Refused,     // not admitted: nothing touched
    RolledBack,  // the database work failed or could not begin: nothing changed
    Done,        // committed; report made when defined; bookkeeping month advanced
};

// The whole period end of the set in `state` (the lines of `memo` record it).
QmSetOutcome ProcessQmSet(QmRunState& state, const PeriodEndOptions& options, MemoSink& memo,
                          PeriodEndView& view);

// December: next year's opening rows of yeGL made afresh from Nc6 of `year`, on `conn` inside
// the caller's transaction; rows whose four figures all round to 0 are left out.  False, with
// the reason, when a step fails.
[[nodiscard]] bool MakeNextYearNc(DbConnection& conn, int year, QString* error = nullptr);
