#pragma once
// The data check's checks of the income and expense accounts (kjkmGL lb 3 income, 5 expense)
// and its closing of gaps in the voucher numbers.  They run whether or not the master-data
// checks do.
//
// - CheckSzkmDirection (switch CheckSzkm_fx) lists manual lines (isAuto false) that post an
//   income account on the debit side or an expense account on the credit side, at most ten.
// - CheckSzkmClosed lists closed months (before the bookkeeping month) in which an income or
//   expense account's debits and credits differ (switch CheckSzkm_jdph; read from the month sums
//   pzYjGL, which the run makes right from the lines first), and income and expense
//   accounts that still hold a balance at the end of the last closed month (switch
//   CheckSzkm_ye0, read through the saved query JDY_YM_Kmmx1), at most ten each.
// - ClosePzhGaps numbers the vouchers of each checked month 1, 2, 3, ... in the order of their
//   numbers, and notes each month it renumbered.  The months' lines are read and their new
//   numbers planned with no lock held (PlanPzhRenumbering); the months whose numbers change are
//   then written through PzJcWriteInBlocks, a busy month in several blocks of about the piece's
//   time (longer while no other copy waits for the lock, PzJcCheckEnv::BlockGoesOn), each
//   leaving every voucher a number of its own (the gap only moves later) and each
//   decided from the month as it is under the write lock (WritePzhRenumbering).  A month's note
//   goes with the block that finishes it.
//
// Amounts are rounded to cents and written in the general number format.  False, with the
// reason, when the set's database cannot be read or written; a month renumbered before stays
// renumbered and keeps its note, and the month being written keeps the blocks committed before
// (its first vouchers renumbered, the gap moved later, which the next check closes).

#include <QString>

class PzJcCheckEnv;

[[nodiscard]] bool CheckSzkmDirection(PzJcCheckEnv& env, QString* error);
[[nodiscard]] bool CheckSzkmClosed(PzJcCheckEnv& env, QString* error);
[[nodiscard]] bool ClosePzhGaps(PzJcCheckEnv& env, QString* error);

// The account column of the closing listings: code, a blank and the name, cut to 20 GBK bytes
// (a character that would cross the limit is left out and a blank takes its place) and padded
// with blanks to 20 bytes.
QString SzkmAccountColumn(const QString& kjdm, const QString& mc);
// An amount rounded to cents, right-aligned in 12 characters (the last 12 kept).
QString SzkmAmountColumn(double amount);
