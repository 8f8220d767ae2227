/*
 * Drives the data check from one table of steps. The input is tested first; then each ticked set
 * gets its own environment and goes through the table in order, its report lines being flushed
 * after each step that succeeds. A set whose database is unusable is skipped and the run goes on,
 * while a step that fails ends the run for the remaining sets as well.
 */
#include "vouchers/check/PzJcRun.h"

#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "vouchers/check/ChartChecks.h"
#include "vouchers/check/IncomeExpenseChecks.h"
#include "vouchers/check/ItemBalanceChecks.h"
#include "vouchers/check/PzAutoChecks.h"
#include "vouchers/check/VoucherChecks.h"

namespace {

// Calling an empty std::function throws, so a hook the caller left unset is skipped here.
void Call(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

void Write(const PzJcRunHooks& hooks, const QStringList& lines) {
    if (hooks.checks.write) {
        hooks.checks.write(lines);
    }
}

QDateTime Now(const PzJcRunHooks& hooks) {
    return hooks.now ? hooks.now() : QDateTime::currentDateTime();
}

// One check of the order: when it runs, whether the set's bar steps after it, and the check.
enum class Gate { Always, Basics, Gaps };
// What a failure leaves of a check's repairs: nothing (one transaction), the blocks written before
// it (repairs written in blocks), the months renumbered before it and the first vouchers of the
// month it was writing (the gap closing).
enum class Undo { Whole, Blocks, Months };
// A step that names no undo gets Whole. The value picks the sentence shown on failure and performs
// no rollback itself, so it must agree with how the check writes its repairs.
struct CheckStep {
    Gate gate;
    bool stepAfter;
    std::function<bool(PzJcCheckEnv&, QString*)> run;
    Undo undo = Undo::Whole;
};

QString FailureSentence(Undo undo) {
    switch (undo) {
        case Undo::Blocks:
            return QStringLiteral(
                "数据检查未能完成：账套“%1”在检查中出错，这一项检查出错之前已完成的修复保留，出错时正在做的修复已撤销。");
        case Undo::Months:
            return QStringLiteral(
                "数据检查未能完成：账套“%1”在重排凭证号时出错，已重排的月份见说明；出错的月份只重排了前面的一部分凭证，空号移到了后面，凭证号没有重复，再检查一次即可接着重排。");
        case Undo::Whole:
            break;
    }
    return QStringLiteral(
        "数据检查未能完成：账套“%1”在检查中出错，这一项检查所做的修改已全部撤销。");
}

std::vector<CheckStep> CheckOrder() {
    // Checks that return nothing are wrapped to the common signature; the constant true means they
    // never take the failure path.
    const auto reportOnly = [](void (*check)(PzJcCheckEnv&)) {
        return [check](PzJcCheckEnv& env, QString*) {
            check(env);
            return true;
        };
    };
    // ClosePzhGaps renumbers vouchers and stands last, so voucher numbers reported by the earlier
    // checks are those from before the renumbering.
    return {
        {Gate::Basics, true, reportOnly(CheckZtInfo)},
        {Gate::Basics, true, CheckKjkm},
        {Gate::Basics, true, CheckFzkm},
        {Gate::Basics, true, CheckGdzcSettings},
        {Gate::Basics, true, CheckYe},
        {Gate::Basics, true, CheckPzAutoDefs},
        {Gate::Basics, true, reportOnly(CheckBbdyDefined)},
        {Gate::Always, false, CheckMonthSums, Undo::Blocks},
        {Gate::Always, true, CheckSzkmDirection},
        {Gate::Always, true, CheckSzkmClosed},
        {Gate::Always, true, CheckPzGL, Undo::Blocks},
        {Gate::Gaps, false, ClosePzhGaps, Undo::Months},
    };
}

}  // namespace

// The sign survives when the clock is set back during a run: -1500 ms gives -1.
qint64 PzJcElapsedSeconds(const QDateTime& start, const QDateTime& end) {
    const qint64 ms = start.msecsTo(end);
    return ms >= 0 ? ms / 1000 : -((-ms) / 1000);
}

PzJcRunResult RunPzJc(const PzJcRunRequest& request, const PzJcRunHooks& hooks) {
    // A notice that comes while a check's transaction holds the write lock (the window takes its
    // turns within the statements) waits for the end of the run.
    const MessageDeferral deferral;
    const QDateTime start = Now(hooks);
    if (request.sets.empty()) {
        return {PzJcRunOutcome::NoSetTicked, QStringLiteral("请勾选账套，可以多选。")};
    }
    const std::optional<PzJcPeriod> period =
        ParsePzJcPeriod(request.yearText, request.month1Text, request.month2Text);
    if (!period) {
        return {PzJcRunOutcome::BadPeriod, QString()};
    }
    // The old report is cleared after both input tests, so a refused start leaves it standing.
    Call(hooks.clearReport);
    Write(hooks,
          {QString(),
           QStringLiteral("△提示：在[其他功能--运行参数设置]中可以选择检查、或不检查某些项目"),
           QStringLiteral("　　　　但建议检查全部项目，以便检查出可能的错误。"), QString(),
           QStringLiteral("　　　　下面有▲标记的表示错误，必须更正！"),
           QStringLiteral("　　　　下面有△标记的只是提示，可以根据实际情况更改。")});
    if (hooks.begin) {
        hooks.begin(static_cast<int>(request.sets.size()));
    }
    const std::vector<CheckStep> order = CheckOrder();
    for (const PzJcSetRow& set : request.sets) {
        Call(hooks.checks.yield);
        PzJcCheckEnv env(LoadPzJcContext(set, *period), hooks.checks, hooks.iniName,
                         hooks.sysDataDir);
        Call(hooks.setStarted);
        const bool usable = CheckZtDatabase(env);
        // Flushed whether or not the database is usable, so that what CheckZtDatabase wrote about
        // a skipped set still reaches the report.
        env.Flush();
        if (usable) {
            for (const CheckStep& step : order) {
                if ((step.gate == Gate::Basics && !request.checkBasics) ||
                    (step.gate == Gate::Gaps && !request.closeGaps)) {
                    continue;
                }
                QString error;
                // The earlier steps are flushed already, so DropPending discards just the lines
                // still pending from the failing one. The return also passes over setFinished,
                // setDone and the footer, so the bars stay where they are.
                if (!step.run(env, &error)) {
                    env.DropPending();
                    return {PzJcRunOutcome::Failed,
                            DbFailureText(FailureSentence(step.undo).arg(set.mc), error)};
                }
                env.Flush();
                if (step.stepAfter) {
                    env.Step();
                    Call(hooks.repaint);
                }
            }
            Call(hooks.setFinished);
        }
        // The run's bar advances for a skipped set too, otherwise it would stop short of its end
        // after the last set.
        Call(hooks.setDone);
        Call(hooks.repaint);
    }
    const QDateTime end = Now(hooks);
    Write(hooks, {QString(), QString(),
                  QStringLiteral("---------- 本次检查共耗时：%1 秒 ----------")
                      .arg(PzJcElapsedSeconds(start, end))});
    return {PzJcRunOutcome::Finished, QStringLiteral("数据已检查完毕，请看界面上的说明。")};
}
