/*
 * Runs the voucher check as a fixed list of steps over one shared state, and separately compares
 * the month sums with the lines and rebuilds those that differ. Each entry point opens a
 * connection of its own and ends at the first failure, with the reason in `error`. The two voucher
 * checks differ only in whether the shared read narrows what the steps look at.
 */
#include "vouchers/check/VoucherChecks.h"

#include <functional>
#include <memory>
#include <vector>

#include "core/db/BusyTicks.h"
#include "core/db/DbConnection.h"
#include "core/db/MonthSums.h"
#include "vouchers/check/LineScanCheck.h"
#include "vouchers/check/PzJcCheckEnv.h"
#include "vouchers/check/QuantityCheck.h"
#include "vouchers/check/VoucherCheckState.h"
#include "vouchers/check/VoucherNumberCheck.h"
#include "vouchers/check/VoucherRepairs.h"
#include "vouchers/check/WholeVoucherCheck.h"

namespace {

// The steps of the check in their order, by stage, each followed by a step of the set's bar.
bool RunVoucherCheck(PzJcCheckEnv& env, bool narrow, QString* error) {
    DbConnection conn;
    if (!conn.Open(env.DbFile())) {
        return PzJcFail(error, conn.ErrorText());
    }
    const std::unique_ptr<BusyTicks> busy = env.WatchBusy(conn);  // goes before the connection
    // The stages hold references to the state, and the state to env and conn, so they are declared
    // in this order and destroyed in the reverse one. VoucherRepairs also keeps its findings from
    // one step to the next, so one object must serve both of its steps.
    VoucherCheckState state(env, conn, narrow);
    VoucherNumberCheck numbers(state);
    LineScanCheck lines(state);
    VoucherRepairs repairs(state);
    WholeVoucherCheck vouchers(state);
    QuantityCheck quantities(state);
    // The order matters. LatestVoucher runs before the moves and so may name a voucher such as
    // 2024.13 #1. ImpossiblePeriods must come before the first step that calls ReadPass, because
    // that read is made once and would miss the vouchers moved into the period afterwards.
    const std::vector<std::function<bool(QString*)>> steps{
        [&](QString* why) { return numbers.LatestVoucher(why); },
        [&](QString* why) { return numbers.ImpossiblePeriods(why); },
        [&](QString* why) { return numbers.IllegalNumbers(why); },
        [&](QString* why) { return lines.BalanceAttributes(why); },
        [&](QString* why) { return lines.LineAttributes(why); },
        [&](QString* why) { return lines.BalanceCurrencies(why); },
        [&](QString* why) { return lines.LineCurrencies(why); },
        [&](QString* why) { return numbers.Gaps(why); },
        [&](QString* why) { return repairs.LineOrder(why); },
        [&](QString* why) { return repairs.Attachments(why); },
        [&](QString* why) { return vouchers.EmptySummaries(why); },
        [&](QString* why) { return vouchers.Unbalanced(why); },
        [&](QString* why) { return vouchers.SeveralOnBothSides(why); },
        [&](QString* why) { return lines.UnknownCodes(why); },
        [&](QString* why) { return lines.UnknownItems(why); },
        [&](QString* why) { return lines.UnknownCounterParties(why); },
        [&](QString* why) {
            // Two parts under one step of the bar; the stray quantities are not cleared when the
            // search for missing ones has failed.
            return lines.MissingQuantities(why) && quantities.StrayQuantities(why);
        },
        [&](QString* why) { return quantities.Prices(why); },
    };
    for (const auto& step : steps) {
        if (!step(error)) {
            return false;
        }
        env.Step();
    }
    return true;
}

}  // namespace

bool CheckPzGL(PzJcCheckEnv& env, QString* error) {
    return RunVoucherCheck(env, true, error);
}

bool CheckPzGLReadingEveryLine(PzJcCheckEnv& env, QString* error) {
    return RunVoucherCheck(env, false, error);
}

bool CheckMonthSums(PzJcCheckEnv& env, QString* error) {
    DbConnection conn;
    if (!conn.Open(env.DbFile())) {
        return PzJcFail(error, conn.ErrorText());
    }
    const std::unique_ptr<BusyTicks> busy = env.WatchBusy(conn);  // goes before the connection
    // Month by month, each month's sums and lines at one moment; the months that differ are
    // built afresh each in a write transaction in which the month is compared again.
    std::vector<MonthSumsMonth> months;
    if (!MonthSumsMonths(conn, &months, error)) {
        return false;
    }
    std::vector<size_t> differ;
    // Only the indices of differing months are kept; the counts found here are dropped, since each
    // month is counted again when it is written.
    for (size_t i = 0; i < months.size(); ++i) {
        // No pause before the first month: 12 months give 11 pauses.
        if (i > 0) {
            env.Yield();
        }
        int differing = 0;
        if (!CountMonthSumsDifferingInMonth(conn, months[i], &differing, error)) {
            return false;
        }
        if (differing > 0) {
            differ.push_back(i);
        }
    }
    int mended = 0;   // in the blocks committed
    int pending = 0;  // in the block under way
    const bool written = PzJcWriteInBlocks(
        env, conn, QStringLiteral("CheckMonthSums"), differ.size(),
        [&](size_t k, QString* why) {
            int differing = 0;
            if (!CountMonthSumsDifferingInMonth(conn, months[differ[k]], &differing, why)) {
                return false;
            }
            // A month that agrees by now is not rebuilt and adds 0 to the count.
            if (differing > 0 && !RebuildMonthSumsOfMonth(conn, months[differ[k]], why)) {
                return false;
            }
            // Counted apart until the block commits, so that the report leaves out work that was
            // undone: with 3 and 2 differences in committed blocks and 4 in one that fails, it
            // tells 5.
            pending += differing;
            return true;
        },
        error,
        [&] {
            mended += pending;
            pending = 0;
        });
    // What the blocks committed is told, also when a later block failed (and was undone).
    if (mended > 0) {
        env.Add(QStringLiteral("　☆凭证按月汇总的数据与凭证不符（共 %1 处），已根据凭证重新汇总。")
                    .arg(mended));
        if (!written) {
            env.Flush();
        }
    }
    return written;
}
