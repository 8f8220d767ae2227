#pragma once
// The stage of the voucher check (VoucherChecks.h) that looks at whole vouchers: those with an
// empty summary (switch CheckQmjz_zy), those whose debits and credits differ in whole cents, and
// those with more than one account on each side (switch CheckMultiJD).  Each step false, with
// the reason, when the set's database cannot be read (a saved query missing among them).

#include <QString>

#include "vouchers/check/VoucherCheckState.h"

class WholeVoucherCheck {
public:
    explicit WholeVoucherCheck(VoucherCheckState& state);

    // 11. Vouchers with an empty summary, at most ten.
    bool EmptySummaries(QString* error);
    // 12. Vouchers whose debits and credits differ in whole cents.
    bool Unbalanced(QString* error);
    // 13. Vouchers with more than one account on each side, the first ten (two steps).
    bool SeveralOnBothSides(QString* error);

private:
    using Piece = VoucherCheckState::Piece;

    VoucherCheckState& state_;
    PzJcCheckEnv& env_;
    const PzJcContext& ctx_;
};
