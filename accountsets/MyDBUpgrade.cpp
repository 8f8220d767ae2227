#include "accountsets/MyDBUpgrade.h"

#include "accountsets/DataFolderMigration.h"
#include "accountsets/DataUpgrade.h"
#include "core/base/MyPubStatus.h"

void MoveOldFilesToSubDirs() {
    MigrateOldDataLayout(DataRootDir, ProgramFilePath());
}

bool UpgradeData() {
    return RunDataUpgrade();
}
