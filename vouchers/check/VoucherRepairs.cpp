/*
 * Renumbers the lines of vouchers and makes their attachment counts one. Both repairs draw on one
 * search, made by whichever runs first, which notes for each voucher which of the two it needs.
 * WriteRepairs picks the vouchers by that flag and hands their keys to the block writer, and each
 * repair then looks at the rows again before it changes them. Neither repair alters year, month or
 * number, so the keys found stay good for the second one.
 */
#include "vouchers/check/VoucherRepairs.h"

#include <memory>

#include "core/db/DbQuery.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"

VoucherRepairs::VoucherRepairs(VoucherCheckState& state)
    : state_(state), env_(state.Env()), conn_(state.Conn()) {}

bool VoucherRepairs::LineOrder(QString* error) {
    return WriteRepairs(
        &Repair::renumber,
        [&](const QVariantList& key, QString* why) {
            bool needed = false;
            // The finding may be out of date by now; a voucher already in order, or gone, is left
            // alone without failing the block.
            if (!StillNeeds(key, QStringLiteral("renumber"), &needed, why)) {
                return false;
            }
            if (!needed) {
                return true;
            }
            std::unique_ptr<DbQuery> lines;
            // The old order is kept as far as it goes, with the ID deciding between equal numbers:
            // lines numbered 0, 0, 3 with IDs 8, 5, 9 become 2, 1, 3. SQLite sorts NULL before the
            // numbers, so lines without one come first.
            if (!state_.Open(
                    lines,
                    QStringLiteral("SELECT ID FROM pzGL WHERE year IS ? AND month IS ? AND "
                                   "pzh IS ? ORDER BY XhinPzh, ID"),
                    key, why)) {
                return false;
            }
            int n = 0;
            for (lines->First(); !lines->Eof(); lines->Next()) {
                if (!conn_.Exec(QStringLiteral("UPDATE pzGL SET XhinPzh = ? WHERE ID = ?"),
                                {++n, lines->AsInt64(QStringLiteral("ID"))}, why)) {
                    return false;
                }
            }
            return true;
        },
        error);
}

bool VoucherRepairs::Attachments(QString* error) {
    return WriteRepairs(
        &Repair::attachments,
        [&](const QVariantList& key, QString* why) {
            std::unique_ptr<DbQuery> first;
            // The line with the lowest ID decides the count for the whole voucher, a NULL counting
            // as 0: counts 2, 0, 3 in ID order all become 2.
            if (!state_.Open(
                    first,
                    QStringLiteral("SELECT coalesce(fjs, 0) AS fjs FROM pzGL WHERE year IS ? "
                                   "AND month IS ? AND pzh IS ? ORDER BY ID LIMIT 1"),
                    key, why)) {
                return false;
            }
            if (first->IsEmpty()) {
                return true;
            }
            first->First();
            const int fjs = first->AsInt(QStringLiteral("fjs"));
            // Only lines that differ are written, so no separate test of the need is made: a
            // voucher that agrees by now changes in no row. With a count of 0 a NULL stays NULL.
            return conn_.Exec(QStringLiteral("UPDATE pzGL SET fjs = ? WHERE year IS ? AND "
                                             "month IS ? AND pzh IS ? AND coalesce(fjs, 0) <> ?"),
                              QVariantList{fjs} + key + QVariantList{fjs}, why);
        },
        error);
}

// `where` must take in every line of a voucher, since the sums and extremes of the group decide.
// Renumbering is needed with two or more lines at 0 or NULL, or with a single 0, no NULL and a
// negative number besides. So 0, 0, 1 and -1, 0, 1 are renumbered, while 0, 1, 2 is not.
QString VoucherRepairs::RepairsSql(const QString& where) {
    return QStringLiteral(
               "SELECT year, month, pzh, "
               "(sum(coalesce(XhinPzh, 0) = 0) >= 2 OR (sum(XhinPzh = 0) = 1 "
               "AND sum(coalesce(XhinPzh, 0) = 0) = 1 AND min(XhinPzh) < 0)) "
               "AS renumber, "
               "(min(coalesce(fjs, 0)) <> max(coalesce(fjs, 0))) AS attachments "
               "FROM pzGL WHERE ") +
           where + QStringLiteral(" GROUP BY year, month, pzh");
}

bool VoucherRepairs::FindRepairs(QString* error) {
    if (repairsFound_) {
        return true;
    }
    if (!state_.ReadPass(error)) {
        return false;
    }
    repairsFound_ = true;
    return state_.ForEachPiece(state_.Pass().repairs.all, [&](const Piece& piece) {
        std::unique_ptr<DbQuery> q;
        if (!state_.Open(q,
                         RepairsSql(piece.period + state_.Pass().repairs.VouchersAmong()) +
                             QStringLiteral(" HAVING renumber OR attachments "
                                            "ORDER BY year, month, pzh"),
                         {}, error)) {
            return false;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            repairs_.push_back({VoucherCheckState::VoucherKey(*q),
                                q->AsBool(QStringLiteral("renumber")),
                                q->AsBool(QStringLiteral("attachments"))});
        }
        return true;
    });
}

bool VoucherRepairs::StillNeeds(const QVariantList& key, const QString& column, bool* needed,
                                QString* error) {
    std::unique_ptr<DbQuery> q;
    // The same statement as in the search, for one voucher, so that both judge alike. Grouping
    // gives no row for a voucher that is gone, which then counts as not needing the repair.
    if (!state_.Open(q, RepairsSql(QStringLiteral("year IS ? AND month IS ? AND pzh IS ?")), key,
                     error)) {
        return false;
    }
    *needed = !q->IsEmpty() && q->AsBool(column);
    return true;
}

bool VoucherRepairs::WriteRepairs(
    bool Repair::*flag, const std::function<bool(const QVariantList& key, QString* why)>& write,
    QString* error) {
    if (!FindRepairs(error)) {
        return false;
    }
    // The pointers lead into repairs_, which must not grow while the blocks are written;
    // FindRepairs fills it once, before this.
    std::vector<const QVariantList*> keys;
    for (const Repair& r : repairs_) {
        if (r.*flag) {
            keys.push_back(&r.key);
        }
    }
    return PzJcWriteInBlocks(
        env_, conn_, QStringLiteral("CheckPzGL"), keys.size(),
        [&](size_t i, QString* why) { return write(*keys[i], why); }, error);
}
