/*
 * Forwards to the folder migration and, with default options, to the data upgrade run.
 */
#include "accountsets/sets/MyDBUpgrade.h"

#include "accountsets/sets/DataFolderMigration.h"
#include "accountsets/sets/DataUpgrade.h"
#include "core/base/MyPubStatus.h"

void MoveOldFilesToSubDirs() {
    MigrateOldDataLayout(DataRootDir, ProgramFilePath());
}

bool UpgradeData() {
    return RunDataUpgrade();
}
