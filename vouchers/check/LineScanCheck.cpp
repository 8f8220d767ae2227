/*
 * Compares the checked period's balances and voucher lines with the chart and the items and writes
 * the differences as text through env_. Each balance step runs a query of its own for the year in
 * ctx_. The line steps share one pass instead: whichever is called first makes ScanLines fill the
 * lists in scan_, and the others print from those lists, so they may be called in any order. A
 * step with no findings writes nothing and still returns true; false means that a read failed.
 */
#include "vouchers/check/LineScanCheck.h"

#include <memory>

#include "core/db/DbQuery.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"

namespace {

// Only 0 is named as the home currency; every other value, negative ones included, reads as
// foreign.
QString Currency(int sx) {
    return sx == 0 ? QStringLiteral("人民币") : QStringLiteral("外币");
}

}  // namespace

LineScanCheck::LineScanCheck(VoucherCheckState& state)
    : state_(state), env_(state.Env()), conn_(state.Conn()), ctx_(state.Ctx()) {}

// The join drops balances whose code is not in the chart, so only differing attributes are listed.
// rank() gives rows of one year and code the same number, and the cut at 20 keeps ties whole: with
// 19 single rows and three tied at rank 20, 22 rows are listed and the next, ranked 23, is left
// out. rowKey fixes the order among tied rows.
bool LineScanCheck::BalanceAttributes(QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!state_.Open(
            q,
            QStringLiteral("SELECT dm, mc, sx, kjdm, kjsx, year FROM (SELECT a.dm, a.mc, a.sx, "
                           "b.kjdm, b.kjsx, b.year, b.ID AS rowKey, rank() OVER (ORDER BY b.year, "
                           "b.kjdm) AS rk FROM kjkmGL AS a, yeGL AS b WHERE (a.dm = b.kjdm) AND "
                           "(a.sx <> b.kjsx) AND (b.year = ?)) WHERE rk <= 20 ORDER BY rk, rowKey"),
            {ctx_.PzJcYear}, error)) {
        return false;
    }
    if (q->IsEmpty()) {
        return true;
    }
    state_.ListingHead(q->RecordCount(),
                       QStringLiteral("余额中的会计科目属性与会计科目表中的属性不符"),
                       QStringLiteral("　会计科目　科目表中属性　余额中的属性"));
    for (q->First(); !q->Eof(); q->Next()) {
        env_.Add(QStringLiteral("　") + q->AsString(QStringLiteral("dm")) + QStringLiteral("_") +
                 q->AsString(QStringLiteral("mc")) + QStringLiteral("__") +
                 GetKjsxName(q->AsInt(QStringLiteral("sx")), false) + QStringLiteral("________") +
                 GetKjsxName(q->AsInt(QStringLiteral("kjsx")), false) + QStringLiteral("(") +
                 q->AsString(QStringLiteral("year")) + QStringLiteral("年初)"));
    }
    state_.BalanceRemedy();
    return true;
}

// Prints rows that ScanLines has already formatted and cut, so the size given to the heading
// counts the rows kept, not all the differing lines of the period.
bool LineScanCheck::LineAttributes(QString* error) {
    if (!ScanLines(error)) {
        return false;
    }
    if (scan_.attributes.rows.isEmpty()) {
        return true;
    }
    state_.ListingHead(scan_.attributes.rows.size(),
                       QStringLiteral("凭证中的会计科目属性与会计科目表中的属性不符"),
                       QStringLiteral("　凭证号　　　会计科目　科目表中属性　凭证中的属性"));
    for (const QString& row : scan_.attributes.rows) {
        env_.Add(row);
    }
    env_.Blank();
    env_.Add(QStringLiteral("　如果你想以会计科目表中的设置为准，那么："));
    env_.Add(QStringLiteral("　应逐笔修改以上各笔凭证，即对会计科目重新输入再保存。"));
    env_.Add(QStringLiteral("　如果你想以凭证表中的属性为准，那么："));
    env_.Add(QStringLiteral("　应在[会计科目与辅助科目设置]中将核算属性调整为与凭证中的一致。"));
    env_.Blank();
    return true;
}

// Works like BalanceAttributes, but matches the balance's fzdm1 to the item's id, and the item's
// name takes part in the ranking. Balances whose fzdm1 matches no item do not appear here.
bool LineScanCheck::BalanceCurrencies(QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!state_.Open(
            q,
            QStringLiteral(
                "SELECT kjdm, mc, sx, fzsx, year FROM (SELECT a.mc, a.sx, b.kjdm, b.fzsx, "
                "b.year, b.ID AS rowKey, rank() OVER (ORDER BY b.year, b.kjdm, a.mc) AS rk "
                "FROM fzkmGL AS a, yeGL AS b WHERE (a.id = b.fzdm1) AND (a.sx <> b.fzsx) "
                "AND (b.year = ?)) WHERE rk <= 20 ORDER BY rk, rowKey"),
            {ctx_.PzJcYear}, error)) {
        return false;
    }
    if (q->IsEmpty()) {
        return true;
    }
    state_.ListingHead(q->RecordCount(),
                       QStringLiteral("余额中的外币属性与辅助科目表中的外币属性不符"),
                       QStringLiteral("　会计代码　辅助科目　辅助表属性　余额中的属性"));
    for (q->First(); !q->Eof(); q->Next()) {
        env_.Add(QStringLiteral("　") + q->AsString(QStringLiteral("kjdm")) + QStringLiteral("_") +
                 q->AsString(QStringLiteral("mc")) + QStringLiteral("__") +
                 Currency(q->AsInt(QStringLiteral("sx"))) + QStringLiteral("________") +
                 Currency(q->AsInt(QStringLiteral("fzsx"))) + QStringLiteral("(") +
                 q->AsString(QStringLiteral("year")) + QStringLiteral("年初)"));
    }
    state_.BalanceRemedy();
    return true;
}

bool LineScanCheck::LineCurrencies(QString* error) {
    if (!ScanLines(error)) {
        return false;
    }
    if (scan_.currencies.rows.isEmpty()) {
        return true;
    }
    state_.ListingHead(
        scan_.currencies.rows.size(),
        QStringLiteral("凭证中的外币属性与辅助科目表中的外币属性不符"),
        QStringLiteral("　凭证号　　　会计代码　辅助科目　辅助表中属性　凭证中的属性"));
    for (const QString& row : scan_.currencies.rows) {
        env_.Add(row);
    }
    env_.Blank();
    env_.Add(QStringLiteral("　如果你想以辅助科目表中的设置为准，那么："));
    env_.Add(QStringLiteral("　应逐笔修改以上各笔凭证，即对辅助科目重新输入再保存。"));
    env_.Add(QStringLiteral("　如果你想以凭证表中的属性为准，那么："));
    env_.Add(QStringLiteral("　应在[辅助科目设置]中将核算属性调整为与凭证中的一致。"));
    env_.Blank();
    return true;
}

// The list is handed over by reference while it may still be empty: AddScanned runs the scan
// first, then reads the same list. A copy taken here would miss everything found by that scan.
bool LineScanCheck::UnknownCodes(QString* error) {
    return AddScanned(scan_.codes, error);
}

bool LineScanCheck::UnknownItems(QString* error) {
    return AddScanned(scan_.items, error);
}

bool LineScanCheck::UnknownCounterParties(QString* error) {
    return AddScanned(scan_.counterParties, error);
}

bool LineScanCheck::MissingQuantities(QString* error) {
    return AddScanned(scan_.quantities, error);
}

// Fills scan_ once for all the line steps; later calls return at once. The lists hold finished
// text, so nothing is read again when they are printed.
bool LineScanCheck::ScanLines(QString* error) {
    if (scan_.done) {
        return true;
    }
    // Only the lines that may give a finding go through the statement's joins.
    if (!state_.ReadPass(error)) {
        return false;
    }
    // With no suspect lines the empty lists are already the full result, so the scan counts as
    // done without running the statement.
    if (state_.Pass().suspects.None()) {
        scan_.done = true;
        return true;
    }
    // The outer joins keep lines whose account or item is missing, which is what codeBad and
    // itemBad look for; the attribute comparison is then NULL and does not select the line. A zero
    // fzdm1 or fzdm2 is not reported as unknown. Empty quantities count as 0, and lines with bz
    // '1' are exempt from noQuantity. The final order matters: it brings the rows of one voucher
    // together for the ranking and those of one line together for the repeat test.
    const QString sqlOf = QStringLiteral(
        "SELECT * FROM (SELECT b.ID AS id, b.year, b.month, b.pzh, b.kjdm, b.kjsx, "
        "b.fzsx, k.mc AS kmc, k.sx AS ksx, f.mc AS fmc, f.sx AS fsx, "
        "(k.sx <> b.kjsx) AS attributeBad, (f.sx <> b.fzsx) AS currencyBad, "
        "(k.dm IS NULL) AS codeBad, (b.fzdm1 <> 0 AND f.ID IS NULL) AS itemBad, "
        "(b.fzdm2 <> 0 AND NOT EXISTS (SELECT 1 FROM fzkmGL AS g WHERE g.ID = b.fzdm2)) "
        "AS partyBad, (coalesce(b.bz, '') <> '1' AND coalesce(b.jfSL, 0) = 0 AND "
        "coalesce(b.dfSL, 0) = 0) AS noQuantity FROM pzGL AS b LEFT JOIN kjkmGL AS k ON "
        "k.dm = b.kjdm LEFT JOIN fzkmGL AS f ON f.ID = b.fzdm1 WHERE %1) WHERE "
        "attributeBad OR currencyBad OR codeBad OR itemBad OR partyBad OR (noQuantity "
        "AND (kjsx IN (4, 14) OR fzsx = 1)) ORDER BY year, month, pzh, id");
    qint64 lastId = 0;
    bool first = true;
    // Columns are read by position, from 0 for id to 16 for noQuantity, so a change to the select
    // list must be matched here.
    const auto found = [&](const DbRow& row) {
        const QString year = row.Text(1);
        const QString month = row.Text(2);
        const QString pzh = row.Text(3);
        // The listings rank by voucher, so all rows of one voucher share a rank. If 18 rows are
        // kept and the next voucher has four, all four get rank 19 and stay; the voucher after
        // them would get rank 23 and closes the listing.
        const QString key = year + u'.' + month + u'.' + pzh;
        const QString tag = year + u'.' + month + QStringLiteral(" #") + pzh;
        const QString kjdm = row.Text(4);
        // One line may meet two accounts of one code: each such row for 5, the line once
        // for the others.
        if (row.Int(11) != 0) {
            scan_.attributes.Add(key, QStringLiteral("　") + year + u'.' + month + u'#' + pzh +
                                          QStringLiteral("__") + kjdm + u'_' + row.Text(7) +
                                          QStringLiteral("__") +
                                          GetKjsxName(static_cast<int>(row.Int(8)), false) +
                                          QStringLiteral("________") +
                                          GetKjsxName(static_cast<int>(row.Int(5)), false));
        }
        const qint64 id = row.Int(0);
        // Rows of one line are adjacent, so comparing with the previous id is enough. `first`
        // keeps a first line whose id happens to be 0 from being taken for a repeat.
        if (!first && id == lastId) {
            return true;
        }
        first = false;
        lastId = id;
        if (row.Int(12) != 0) {
            scan_.currencies.Add(
                key, QStringLiteral("　") + year + u'.' + month + u'#' + pzh +
                         QStringLiteral("__") + kjdm + u'_' + row.Text(9) + QStringLiteral("__") +
                         Currency(static_cast<int>(row.Int(10))) + QStringLiteral("________") +
                         Currency(static_cast<int>(row.Int(6))));
        }
        if (row.Int(13) != 0) {
            scan_.codes << QStringLiteral("　▲错误：代码非法的凭证号: ") + tag +
                               QStringLiteral("  代码: ") + kjdm;
        }
        if (row.Int(14) != 0) {
            scan_.items << QStringLiteral("　▲错误：辅助科目非法的凭证号: ") + tag;
        }
        if (row.Int(15) != 0) {
            scan_.counterParties << QStringLiteral("　▲错误：日记账对方单位非法的凭证号: ") + tag;
        }
        // A row may be here for another reason, such as an unknown item, with noQuantity set as
        // well, so the kinds are tested again. A line with kjsx 4 and fzsx 1 gets both messages.
        if (row.Int(16) != 0) {
            const qint64 kjsx = row.Int(5);
            if (kjsx == 4 || kjsx == 14) {
                scan_.quantities << QStringLiteral(
                                        "　▲错误：你设置了数量核算, 但却没有数量数据！  凭证号: ") +
                                        tag;
            }
            if (row.Int(6) == 1) {
                scan_.quantities << QStringLiteral(
                                        "　▲错误：你设置了外币核算, 但却没有外币数据!  凭证号: ") +
                                        tag;
            }
        }
        return true;
    };
    // The lists, ranks and last id live outside the piece callback, so they carry on from one
    // piece to the next and the cut at 20 applies to the whole period, not to each piece.
    const bool ok = state_.ForEachPiece(state_.Pass().suspects.all, [&](const Piece& piece) {
        return ReadRowsInConn(
            conn_,
            sqlOf.arg(piece.linePeriod + state_.Pass().suspects.LinesAmong(QStringLiteral("b."))),
            {}, found, error);
    });
    // Set only when every piece was read, so a broken pass is not taken for a complete result.
    scan_.done = ok;
    return ok;
}

// Prints every finding, without a heading or the cut at 20 that the attribute and currency
// listings have.
bool LineScanCheck::AddScanned(const QStringList& found, QString* error) {
    if (!ScanLines(error)) {
        return false;
    }
    for (const QString& line : found) {
        env_.Add(line);
    }
    return true;
}
