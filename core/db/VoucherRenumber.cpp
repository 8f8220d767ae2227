#include "core/db/VoucherRenumber.h"

#include <algorithm>
#include <tuple>

std::vector<PzhChange> PlanRenumberPzh(std::vector<PzhLine> lines, bool byDay) {
    std::sort(lines.begin(), lines.end(), [byDay](const PzhLine& a, const PzhLine& b) {
        return byDay ? std::tie(a.day, a.pzh, a.id) < std::tie(b.day, b.pzh, b.id)
                     : std::tie(a.pzh, a.day, a.id) < std::tie(b.pzh, b.day, b.id);
    });
    std::vector<PzhChange> changes;
    int number = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool startsVoucher =
            i == 0 || lines[i].pzh != lines[i - 1].pzh || lines[i].day != lines[i - 1].day;
        if (startsVoucher) {
            ++number;
        }
        if (lines[i].pzh != number) {
            changes.push_back({lines[i].id, number});
        }
    }
    return changes;
}
