#pragma once
// The stage of the voucher check (VoucherChecks.h) that repairs vouchers: lines numbered 0 within
// a voucher numbered again, and a voucher's attachment counts made one.  The vouchers are found
// once for both, outside any transaction, and the repairs written in blocks (PzJcWriteInBlocks),
// each decided again from the voucher's lines as they are under the write lock.  Each step false,
// with the reason, when the set's database cannot be read or written.

#include <functional>
#include <vector>

#include <QString>
#include <QVariantList>

#include "vouchers/check/VoucherCheckState.h"

class VoucherRepairs {
public:
    explicit VoucherRepairs(VoucherCheckState& state);

    // 9. A voucher with a line after its first numbered 0 is numbered again 1, 2, ... in the
    // order of its lines, as they are under the write lock (another copy may have saved the
    // voucher since it was found, its lines numbered).
    bool LineOrder(QString* error);
    // 10. Every line of a voucher takes the attachment count of its first line (the lowest id),
    // as the lines are under the write lock.
    bool Attachments(QString* error);

private:
    using Piece = VoucherCheckState::Piece;
    // The vouchers of the period one of the two repairs must touch, found once for both.
    struct Repair {
        QVariantList key;  // year, month, pzh
        bool renumber = false;
        bool attachments = false;
    };
    // Whether a voucher's lines need numbering again (a line after the first of its voucher, in
    // the order of XhInPzh, then id, a null first, numbered 0 or null) or their attachment counts
    // differ, per voucher (year, month, pzh) of pzGL where `where` holds.
    static QString RepairsSql(const QString& where);
    bool FindRepairs(QString* error);
    // Whether voucher `key` needs the repair `column` of RepairsSql as it is now.
    bool StillNeeds(const QVariantList& key, const QString& column, bool* needed, QString* error);
    // The repair `flag` of RepairsSql written in blocks (PzJcWriteInBlocks) on every voucher of
    // the period found needing it: `write(key, why)` makes it on voucher `key` inside the block's
    // transaction, deciding it again from the voucher's lines as they are under the write lock.
    bool WriteRepairs(bool Repair::*flag,
                      const std::function<bool(const QVariantList& key, QString* why)>& write,
                      QString* error);

    VoucherCheckState& state_;
    PzJcCheckEnv& env_;
    DbConnection& conn_;
    std::vector<Repair> repairs_;
    bool repairsFound_ = false;
};
