#pragma once
// Deleting a ledger account (kjkmGL) with its sub-accounts, and an auxiliary item (fzkmGL), from
// the chart-of-accounts window.  An account whose subtree carries voucher lines (pzGL) or opening
// balances (yeGL) is refused, except the only child of its parent: its rows go back to the
// parent, which becomes a leaf again.  An item that a voucher line or balance row carries as its
// item (fzdm1) is refused.
//
// An account's deletion (the rows moved to the parent, the subtree removed, the parent's leaf
// flag) is one transaction on the set's database: a failure leaves everything as it was and is
// reported.  Codes are bound values; "the code and every code below it" is a range over the code
// index.  The routines ask and refuse through the message service; the caller shows "删除成功！"
// after it has refilled its grid.

#include <QString>

#include "accountsets/sets/KjgsRule.h"

// Deletes the account `code` (`name` for the question; `leaf` when the account has no
// sub-account) after the operator's Yes.  True when deleted; false when not confirmed, refused
// (the long message) or failed (reported); nothing changed then.
bool DeleteKjkm(const QString& dbFile, const KjgsRule& rule, const QString& code,
                const QString& name, bool leaf);

// KjdmIsOnlyChild: `code` is below the first level and its parent has no other sub-account, and
// the account itself none (the chart holds at most the parent and the account within the
// parent's subtree).  False for a first-level code or a chart that cannot be read.
bool KjdmIsOnlyChild(const QString& dbFile, const KjgsRule& rule, const QString& code);

// Deletes the auxiliary item `id` (`name` for the question) after the operator's Yes.  True when
// deleted; false when not confirmed, refused because a voucher line or balance row carries it as
// its item (fzdm1; a counter-party fzdm2 does not count), or failed (reported).
bool DeleteFzkm(const QString& dbFile, qint64 id, const QString& name);

// The refusal of a used account.
QString KjkmUsedNoDeleteText();
