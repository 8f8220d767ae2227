/*
 * Checks the numbers of the vouchers and moves those of an impossible period into the bookkeeping
 * month. The latest voucher and the impossible periods are looked for in the whole set, the
 * illegal numbers and the gaps only in the checked period. The last two call ReadPass first and so
 * must run after the moves, which change the vouchers that read would see. The moves are collected
 * as keys before any writing begins, and each is decided again from the rows found at that time.
 */
#include "vouchers/check/VoucherNumberCheck.h"

#include <algorithm>
#include <memory>

#include "core/db/DbQuery.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"

VoucherNumberCheck::VoucherNumberCheck(VoucherCheckState& state)
    : state_(state), env_(state.Env()), conn_(state.Conn()), ctx_(state.Ctx()) {}

bool VoucherNumberCheck::LatestVoucher(QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!state_.Open(q,
                     QStringLiteral("SELECT year, month, pzh FROM pzGL "
                                    "ORDER BY year DESC, month DESC, pzh DESC LIMIT 1"),
                     {}, error)) {
        return false;
    }
    // A set without vouchers gets no line and is no failure.
    if (!q->IsEmpty()) {
        q->First();
        env_.Add(QStringLiteral("　本账套中年、月、凭证号最大的凭证是: ") +
                 VoucherCheckState::Tag(*q));
    }
    return true;
}

bool VoucherNumberCheck::ImpossiblePeriods(QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!state_.Open(q,
                     QStringLiteral("SELECT DISTINCT year, month, pzh FROM pzGL "
                                    "WHERE (year <= 0) OR (month <= 0) OR (month > 12) "
                                    "ORDER BY year, month, pzh"),
                     {}, error)) {
        return false;
    }
    // The key finds the voucher again; the tag keeps its old number for the report, since the rows
    // no longer carry it after the move.
    std::vector<QVariantList> keys;
    std::vector<QString> tags;
    for (q->First(); !q->Eof(); q->Next()) {
        keys.push_back(VoucherCheckState::VoucherKey(*q));
        tags.push_back(VoucherCheckState::Tag(*q));
    }
    return PzJcWriteInBlocks(
        env_, conn_, QStringLiteral("CheckPzGL"), keys.size(),
        [&](size_t i, QString* why) {
            // The key is compared with IS, not =, because a voucher of month 13 may have a NULL
            // year or number, and = would never match a NULL.
            std::unique_ptr<DbQuery> there;
            if (!state_.Open(there,
                             QStringLiteral("SELECT count(*) AS n FROM pzGL WHERE year IS ? AND "
                                            "month IS ? AND pzh IS ?"),
                             keys[i], why)) {
                return false;
            }
            // The voucher has gone since it was found: nothing is moved or reported, and the other
            // keys still get their turn.
            if (there->AsInt(QStringLiteral("n")) == 0) {
                return true;
            }
            std::unique_ptr<DbQuery> last;
            if (!state_.Open(
                    last,
                    QStringLiteral("SELECT max(pzh) AS pzh FROM pzGL WHERE year = ? AND month = ?"),
                    {ctx_.PzJcJzYear, ctx_.PzJcJzMonth}, why)) {
                return false;
            }
            // The highest number is read again for each voucher, so that two moved into a month
            // ending at 17 become 18 and 19. The lower bound of 0 keeps the new number at 1 or
            // more: a highest number of -3 gives 1, not -2.
            const int next = std::max(0, last->AsInt(QStringLiteral("pzh"))) + 1;
            // One statement takes all the lines of the voucher along, so that it is never split
            // between two numbers.
            if (!conn_.Exec(QStringLiteral("UPDATE pzGL SET year = ?, month = ?, pzh = ? "
                                           "WHERE year IS ? AND month IS ? AND pzh IS ?"),
                            QVariantList{ctx_.PzJcJzYear, ctx_.PzJcJzMonth, next} + keys[i], why)) {
                return false;
            }
            env_.Add(
                QStringLiteral("　☆凭证 ") + tags[i] + QStringLiteral(" 的年月非法，已移到 ") +
                QStringLiteral("%1.%2 #%3").arg(ctx_.PzJcJzYear).arg(ctx_.PzJcJzMonth).arg(next) +
                QStringLiteral("。"));
            return true;
        },
        error);
}

bool VoucherNumberCheck::IllegalNumbers(QString* error) {
    if (!state_.ReadPass(error)) {
        return false;
    }
    // The view reads every line of a piece: a month at a time when any line is named, so
    // that no one statement holds the read lock over the whole period.
    return state_.ForEachPiece(!state_.Pass().illegal.None(), [&](const Piece& piece) {
        std::unique_ptr<DbQuery> q;
        if (!state_.Open(q,
                         QStringLiteral("select * from Pzh_YMPzhIllegal where ") + piece.period +
                             state_.Pass().illegal.AllOrNone(),
                         {}, error)) {
            return false;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            env_.Add(QStringLiteral("　▲错误：非法凭证号: ") + VoucherCheckState::Tag(*q));
        }
        return true;
    });
}

bool VoucherNumberCheck::Gaps(QString* error) {
    if (!state_.ReadPass(error)) {
        return false;
    }
    std::map<int, QStringList>& gaps = state_.Pass().gaps;  // by month
    // The gaps may already be known from the shared read; only otherwise does a separate statement
    // look for them.
    if (!state_.Pass().gapsKnown && !ReadGaps(&gaps, error)) {
        return false;
    }
    for (int m = ctx_.PzJcMonth1; m <= ctx_.PzJcMonth2; ++m) {
        env_.Yield();
        // A month without gaps gets an empty list from the map here, and so adds no line.
        for (const QString& line : gaps[m]) {
            env_.Add(line);
        }
    }
    return true;
}

bool VoucherNumberCheck::ReadGaps(std::map<int, QStringList>* found, QString* error) {
    std::map<int, QStringList>& gaps = *found;
    int year = 0;
    int month = 0;
    qint64 previous = 0;
    bool first = true;
    // Called once per voucher; the year, month and previous number live outside it to carry over
    // from row to row. A new month starts again from 0, so the last number of one month is not
    // compared with the first of the next.
    const auto gap = [&](const DbRow& row) {
        const int y = static_cast<int>(row.Int(0));
        const int m = static_cast<int>(row.Int(1));
        if (first || y != year || m != month) {
            previous = 0;
            year = y;
            month = m;
            first = false;
        }
        const qint64 pzh = row.Int(2);
        // Numbers 1, 2, 5 give one line, from 2 to 5, and the comparison goes on from 5. A month
        // that starts at 3 gives a line from 0 to 3.
        if (pzh != previous + 1) {
            gaps[m] << QStringLiteral("　△提示：中间断号的凭证号: ") + row.Text(0) +
                           QStringLiteral(".") + row.Text(1) + QStringLiteral(" 凭证号: ") +
                           QString::number(previous) + QStringLiteral(" 跳到 ") + row.Text(2);
        }
        previous = pzh;
        return true;
    };
    return state_.ForEachPiece(true, [&](const Piece& piece) {
        // DISTINCT is needed as well as the order: a voucher of two lines would otherwise come
        // twice, and its second row would count as a gap, since 2 is not 2 + 1.
        return ReadRowsInConn(conn_,
                              QStringLiteral("SELECT DISTINCT year, month, pzh FROM pzGL WHERE ") +
                                  piece.period + QStringLiteral(" ORDER BY year, month, pzh"),
                              {}, gap, error);
    });
}
