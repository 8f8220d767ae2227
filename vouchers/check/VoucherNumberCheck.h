#pragma once
// The stage of the voucher check (VoucherChecks.h) that looks at the vouchers' numbers: the latest
// voucher of the set, the vouchers of an impossible year or month (moved whole to the next free
// number of the bookkeeping month, each under the write lock as it is then), numbers of 0 and
// below, and the gaps in each month's numbers.  Each step false, with the reason, when the set's
// database cannot be read or written.

#include <map>

#include <QString>
#include <QStringList>

#include "vouchers/check/VoucherCheckState.h"

class VoucherNumberCheck {
public:
    explicit VoucherNumberCheck(VoucherCheckState& state);

    // 1. The latest voucher of the set, once.
    bool LatestVoucher(QString* error);
    // 2. A voucher of an impossible year or month moves whole to the next free number of the
    // bookkeeping month: under its old number it could merge with a voucher there.  The vouchers
    // are found first; under the write lock each moves as it is then, after the highest number
    // the month has then (another copy may have saved there meanwhile), or not at all when it is
    // gone.
    bool ImpossiblePeriods(QString* error);
    // 3. Voucher numbers of 0 and below, once per line.
    bool IllegalNumbers(QString* error);
    // 8. Gaps in each month's numbers: a voucher whose number is not the one before it plus one
    // (a month's first number compared with 0).  The period's vouchers are stepped through in
    // number order; only the gaps are kept, by month.
    bool Gaps(QString* error);

private:
    using Piece = VoucherCheckState::Piece;
    // The gaps by month from the period's vouchers stepped through in number order.
    bool ReadGaps(std::map<int, QStringList>* found, QString* error);

    VoucherCheckState& state_;
    PzJcCheckEnv& env_;
    DbConnection& conn_;
    const PzJcContext& ctx_;
};
