#include "accountsets/MyDBUpgrade.h"

// Until account sets of an earlier data version exist there is nothing to move or rebuild: both
// steps succeed without touching anything.

void MoveOldFilesToSubDirs() {}

bool UpgradeData() {
    return true;
}
