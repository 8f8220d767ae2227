#pragma once
// The saves of the account editor (TfrmJcKm2S, "增加会计科目" / "修改会计科目"): the save of a
// new ledger account and the save of a changed one, in the chart of accounts kjkmGL of an account
// set; the fields, their checks and the writes of one row are in KjkmRow.h.  They keep the chart
// consistent with the vouchers (pzGL) and opening balances (yeGL) already posted: a child added
// below a leaf that carries data takes the leaf's rows over, a first-level account hands its
// category, side and monetary flag down to its sub-accounts, and the code of an account whose
// subtree carries data is never changed.  A change of the attribute alone goes to ChangeKjkmSx
// (KjkmSxChange.h).
//
// Every save that writes the database runs in one transaction on the set's database: a failure
// leaves the chart, the vouchers and the balances as they were and is reported.  Codes go into the
// statements as bound values; "begins with a code" is a range over the code index.
//
// The routines speak to the operator through the message service with the editor's own texts;
// the window supplies the move window, the item chooser and the change hint as hooks.
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include "accountsets/chart/KjkmRow.h"

// Save in add mode.  True when the account was added (the editor closes after "增加成功！");
// false when a check refused it, the operator cancelled the move, or the write failed (the
// editor stays open; nothing of the database changed).
bool SaveKjkmAdd(KjkmEditContext& ctx, const KjkmControls& v, const KjkmEditHooks& hooks);

// Save in modify mode of the account `old`.  True when the change was made (the editor closes);
// false when it was refused, cancelled or failed (nothing changed).
bool SaveKjkmModify(KjkmEditContext& ctx, const KjkmOldRow& old, const KjkmControls& v,
                    const KjkmEditHooks& hooks);
