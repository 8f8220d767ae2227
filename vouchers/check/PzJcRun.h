#pragma once
// The run of the data check (the window's 开始): for each ticked account set in list order it
// loads the check context, writes the set's section, runs the checks in their fixed order and
// moves the two bars; then it writes how long the run took.  The checks and their order:
//
//    1 CheckZtDatabase     always; a set without a usable database ends here
//    2 CheckZtInfo         only with 同时检查基础数据 (checkBasics)
//    3 CheckKjkm           only with checkBasics (its category hint: switch CheckKjkm_LbFx)
//    4 CheckFzkm           only with checkBasics
//    5 CheckGdzcSettings   only with checkBasics
//    6 CheckYe             only with checkBasics
//    7 CheckPzAutoDefs     only with checkBasics (switches CheckQmjz_kjkm, CheckQmjz_order)
//    8 CheckBbdyDefined    only with checkBasics
//      CheckMonthSums      always: the month sums the next checks read are made right first
//    9 CheckSzkmDirection  always (switch CheckSzkm_fx)
//   10 CheckSzkmClosed     always (switches CheckSzkm_jdph, CheckSzkm_ye0)
//   11 CheckPzGL           always (switches CheckQmjz_zy, CheckMultiJD)
//   12 ClosePzhGaps        only with 若有空号凭证，则后续的凭证自动前移 (closeGaps)
//
// The bar of the set (prgBar2, 0 to 66) steps inside the checks and once after each of the
// checks 2 to 11; the bar of the run (prgBar1) steps once per set.
//
// A check that fails (the set's database cannot be read or written) has its repairs undone and
// its lines dropped (the voucher check, the month sums and the gap closing, which write their
// repairs in blocks, keep the blocks written before the failure, whose lines the report holds;
// the month whose gap closing failed keeps its first vouchers renumbered, the gap moved later);
// the run stops there and tells the operator which set failed and why, and the report written so
// far stays.
//
// Widget-free: the window passes the ticked sets and the typed period, and takes the report
// lines and the bar steps through the hooks.

#include <functional>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "vouchers/check/PzJcCheckEnv.h"
#include "vouchers/check/PzJcContext.h"

struct PzJcRunRequest {
    std::vector<PzJcSetRow> sets;  // the ticked sets, in the order of the list
    QString yearText;
    QString month1Text;
    QString month2Text;
    bool checkBasics = true;  // 同时检查基础数据(如会计科目、辅助科目、年初余额,等等)
    bool closeGaps = false;  // 若有空号凭证，则后续的凭证自动前移
};

// The range of the set's bar.
constexpr int kPzJcSetBarMax = 66;

struct PzJcRunHooks {
    PzJcHooks checks;                     // report lines, the set's bar, yielding, commits
    std::function<void()> clearReport;    // empties the report
    std::function<void(int sets)> begin;  // shows both bars at 0: the run's over `sets`
    std::function<void()> setStarted;     // the set's bar back to 0
    std::function<void()> setFinished;    // the set's bar to its end (its checks ran)
    std::function<void()> setDone;        // one step of the run's bar
    std::function<void()> repaint;        // the window repaints
    std::function<QDateTime()> now;       // the clock (the current time when empty)
    QString iniName;                      // cw.ini, for the switches of [RunParams]
    QString sysDataDir;                   // the system-data folder, ending in "/"
};

enum class PzJcRunOutcome {
    NoSetTicked,  // nothing ran; show the message
    BadPeriod,    // nothing ran; the period's input check has told the operator
    Finished,     // every set checked; show the message
    Failed,       // a check failed and the run stopped; show the message as an error
};

struct PzJcRunResult {
    PzJcRunOutcome outcome = PzJcRunOutcome::Finished;
    QString message;
};

PzJcRunResult RunPzJc(const PzJcRunRequest& request, const PzJcRunHooks& hooks);

// The footer's count: the whole seconds from `start` to `end`, the fraction dropped.
qint64 PzJcElapsedSeconds(const QDateTime& start, const QDateTime& end);
