#pragma once
// The first checks of an account set in the data check: whether its database can be used at all
// (CheckZtDatabase), whether the company and the signers of its ztGL row are filled
// (CheckZtInfo), and the chart of accounts (CheckKjkm over kjkmGL: dm code, mc name of its own
// level, py/wb search codes, jc level, mj leaf, lb category, fx balance side, hb monetary).
// CheckKjkm walks the chart in code order, reports codes that break the set's code rule, missing
// parents, empty codes and names, categories on the wrong side and inconsistent monetary flags,
// and repairs on the way the search codes, the level and the leaf flag, all in one transaction.
//
// Each check writes its lines through the environment and steps the set's bar as the run
// expects.  False, with the reason, when the set's database cannot be read or written; the
// check's repairs are then undone.

#include <QString>

class PzJcCheckEnv;

// Writes the set's section head; false (after its finding) when the set has no database or its
// file is missing: no other check runs for the set.
bool CheckZtDatabase(PzJcCheckEnv& env);

void CheckZtInfo(PzJcCheckEnv& env);

[[nodiscard]] bool CheckKjkm(PzJcCheckEnv& env, QString* error);
