#include "core/db/VoucherRenumber.h"

#include <algorithm>
#include <tuple>

namespace {

// Walks the month's lines in their new order: `voucher(oldPzh, newPzh)` as each voucher begins,
// `line(id, newPzh)` for each line whose number changes.
template <typename Voucher, typename Line>
void Renumber(std::vector<PzhLine> lines, bool byDay, Voucher voucher, Line line) {
    std::sort(lines.begin(), lines.end(), [byDay](const PzhLine& a, const PzhLine& b) {
        return byDay ? std::tie(a.day, a.pzh, a.id) < std::tie(b.day, b.pzh, b.id)
                     : std::tie(a.pzh, a.day, a.id) < std::tie(b.pzh, b.day, b.id);
    });
    int number = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool startsVoucher =
            i == 0 || lines[i].pzh != lines[i - 1].pzh || lines[i].day != lines[i - 1].day;
        if (startsVoucher) {
            voucher(lines[i].pzh, ++number);
        }
        if (lines[i].pzh != number) {
            line(lines[i].id, number);
        }
    }
}

}  // namespace

std::vector<PzhChange> PlanRenumberPzh(std::vector<PzhLine> lines, bool byDay) {
    std::vector<PzhChange> changes;
    Renumber(
        std::move(lines), byDay, [](int, int) {},
        [&changes](qint64 id, int pzh) {
            changes.push_back({id, pzh});
        });
    return changes;
}

PzhGapClosing PlanPzhGapClosing(std::vector<PzhLine> lines) {
    PzhGapClosing plan;
    const auto stopHere = [&plan] {
        if (!plan.changes.empty() &&
            (plan.stops.empty() || plan.stops.back() != plan.changes.size())) {
            plan.stops.push_back(plan.changes.size());
        }
    };
    Renumber(
        std::move(lines), false,
        [&](int oldPzh, int newPzh) {
            // The vouchers before this one carry 1 ... newPzh - 1 once written, and this one and
            // every one after it a number of at least its own.
            if (oldPzh >= newPzh) {
                stopHere();
            }
        },
        [&plan](qint64 id, int pzh) {
            plan.changes.push_back({id, pzh});
        });
    stopHere();
    return plan;
}
