#pragma once
// The two ways the month balances of a wide range are made (core/db/MonthBalances.h): in one
// piece on the reading connection, and in small parts made by helper threads; and a guard that
// sets one of them for the span of a test.

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/InParts.h"

namespace BookTest {

struct BalanceWay {
    const char* label;
    LedgerTables::PartsSettings settings;
    // Whether helper threads make parts this way (not on a machine of one core).
    bool Helped() const { return settings.helpers > 0 && std::thread::hardware_concurrency() > 1; }
};

// In one piece, and in parts of about `rowsPerPart` sums of a month (1: a part per code).
inline std::vector<BalanceWay> BalanceWays(int rowsPerPart) {
    LedgerTables::PartsSettings whole;
    whole.helpers = 0;
    LedgerTables::PartsSettings parts;
    parts.minRows = 1;
    parts.rowsPerPart = rowsPerPart;
    parts.helpers = 3;
    return {{"in one piece", whole}, {"in parts made by helpers", parts}};
}

// Sets a way while it lives, and checks at its end that the helpers made parts if they should.
class BalanceWayGuard {
public:
    explicit BalanceWayGuard(const BalanceWay& way)
        : way_(way),
          kept_(LedgerTables::InPartsSettings()),
          helped_(LedgerTables::InPartsCount().byHelpers) {
        LedgerTables::InPartsSettings() = way.settings;
    }
    ~BalanceWayGuard() {
        LedgerTables::InPartsSettings() = kept_;
        if (way_.Helped()) {
            EXPECT_GT(LedgerTables::InPartsCount().byHelpers, helped_)
                << "no part was made by a helper";
        }
    }
    BalanceWayGuard(const BalanceWayGuard&) = delete;
    BalanceWayGuard& operator=(const BalanceWayGuard&) = delete;

private:
    BalanceWay way_;
    LedgerTables::PartsSettings kept_;
    int helped_;
};

}  // namespace BookTest
