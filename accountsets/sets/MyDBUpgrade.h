#pragma once
// Folder migration and data upgrade run at every start: moves the files of an old flat layout
// into the subfolders of the data root, and brings every account-set database up to the current
// data version (cw.ini [general] ver / upgrade of the data root).

// Creates each missing subfolder of DataRootDir and moves the old flat layout's files into it.
// Shows nothing and reports nothing.
void MoveOldFilesToSubDirs();

// Upgrades the data to the current version; false when a step failed (its own message has been
// shown).
bool UpgradeData();
