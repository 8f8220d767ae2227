#pragma once
// The attribute change of a ledger account (核算属性, kjkmGL.sx) whose code stays, as the account
// editor's modify save hands it over.  When the account already carries voucher lines (pzGL) or
// opening balances (yeGL), those rows follow: their copy of the attribute (kjsx) changes, rows
// without an auxiliary item get the item the operator chooses, a quantity attribute gives every
// amount without a quantity the quantity 1 at a unit price equal to the amount, and the auxiliary
// items (fzkmGL) the account used move to the kind of the new attribute.
//
// The whole change, the account's own row included, is one transaction on the set's database: a
// refusal or a failure leaves the chart, the vouchers, the balances and the items as they were.
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <vector>

#include <QString>

#include "accountsets/chart/KjkmRow.h"
#include "core/db/MyDBUtils.h"

// ChangeKjkmSx: true when the change is made (the editor closes after its message); false when
// it was refused (a check, a question answered No, no item chosen, an item shared with another
// account) or failed (reported); nothing changed then.
bool ChangeKjkmSx(KjkmEditContext& ctx, const KjkmOldRow& old, const KjkmControls& v,
                  const KjkmEditHooks& hooks);

// The statements that give the quantity 1 and the unit price of the amount to every amount of
// the account `code` without a quantity; voucher lines marked bz = "1" (allowed a zero quantity)
// are left alone.
void AppendKjkmQuantityStatements(const QString& code, std::vector<SqlCommand>* statements);

// ItemsSharedWithOtherAccount: the first item (in the order of their ids) that the account's
// rows carry and that rows of another account with an attribute carry too; false when there is
// none.  `otherAccount` and `itemName` name the sharing.  A database that cannot be read counts
// as shared, with the reason as the item name.
bool ItemsSharedWithOtherAccount(const QString& dbFile, const QString& code, QString* otherAccount,
                                 QString* itemName);

// The explanation shown when an item is shared.
QString KjkmSharedItemText(const QString& code, const QString& otherAccount,
                           const QString& itemName);
