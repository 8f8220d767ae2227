/*
 * Reads the fixed-asset accounts, the assets and the ledger rows of one set, then merges the rows
 * of one asset into text rows for an 18-column grid. The window calls ReadAccountRange and
 * ReadAssets when a set is picked, ReadLedger when the period needs reading, and BuildRows for the
 * asset shown, so one ledger read serves several assets. BuildRows works on memory alone. The
 * readers return false with an error text and replace the caller's result only after their query
 * has opened. CellText and CellCentred shape how a cell is drawn and leave the stored text alone.
 */
#include "analysis/fixedassets/GdzcMxCore.h"

#include <map>
#include <memory>
#include <tuple>

#include "books/toolkit/BookText.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"
#include "core/workbook/MyToXls.h"

namespace GdzcMx {

namespace {

QString Number(double value) {
    return BookText::GeneralNumber(value);
}

// Text that gives no number counts as 0, so an empty balance cell can go straight into the net
// value sum.
double Value(const QString& text) {
    return TextToFloat(text.trimmed()).value_or(0.0);
}

}  // namespace

// The upper heading line. 原值 sits over column 10 and 折旧 over column 13, the middle of their
// three-column groups 9 to 11 and 12 to 14, whose own heads are in Heads1.
QStringList Heads0() {
    return {QStringLiteral("行"),
            QStringLiteral("年"),
            QStringLiteral("月"),
            QStringLiteral("日"),
            QStringLiteral("凭证"),
            QStringLiteral("附件"),
            QStringLiteral("摘要"),
            QStringLiteral("数量"),
            QStringLiteral("单价"),
            QString(),
            QStringLiteral("原值"),
            QString(),
            QString(),
            QStringLiteral("折旧"),
            QString(),
            QStringLiteral("净值"),
            QString(),
            QString()};
}

// The lower heading line, read together with Heads0: 行 over 号 and 附件 over 数 form one head each.
// The positions must match the columns BuildRows fills.
QStringList Heads1() {
    return {QStringLiteral("号"),
            QString(),
            QString(),
            QString(),
            QStringLiteral("号"),
            QStringLiteral("数"),
            QString(),
            QString(),
            QString(),
            QStringLiteral("借方"),
            QStringLiteral("贷方"),
            QStringLiteral("余额"),
            QStringLiteral("借方"),
            QStringLiteral("贷方"),
            QStringLiteral("余额"),
            QString(),
            QString(),
            QString()};
}

// InitGrid takes the column count from this list, so it needs one entry for each of the kColCount
// columns.
std::vector<int> Widths() {
    return {28, 40, 30, 30, 40, 40, 185, 120, 120, 120, 120, 120, 120, 120, 120, 120, -1, -1};
}

bool ReadAccountRange(const QString& dbFile, AccountRange* range, QString* error) {
    std::unique_ptr<DbQuery> q;
    // Sorting by code lets the first and last records give the two ends of the range without a
    // second query.
    if (!OpenQuery(
            q, dbFile,
            QStringLiteral("select dm,sx from kjkmGL where (sx=13) or (sx=14) order by dm"))) {
        *error = q ? q->ErrorText() : QString();
        return false;
    }
    *range = AccountRange();
    if (!q->IsEmpty()) {
        q->First();
        range->from = q->AsString(QStringLiteral("dm")).trimmed();
        q->Last();
        // The added z keeps longer codes inside the upper end: compared as text, 150201 comes
        // after 1502 but before 1502z.
        range->to = q->AsString(QStringLiteral("dm")).trimmed() + u'z';
    }
    return true;
}

bool ReadAssets(const QString& dbFile, std::vector<Asset>* assets, QString* error) {
    std::unique_ptr<DbQuery> q;
    // The id breaks ties between assets of the same name, so their order in the list stays the
    // same from one read to the next.
    if (!OpenQuery(q, dbFile,
                   QStringLiteral("select id, mc from fzkmGL where (bh=13) or (bh=14) "
                                  "order by mc COLLATE GBK, id"))) {
        *error = q ? q->ErrorText() : QString();
        return false;
    }
    assets->clear();
    for (q->First(); !q->Eof(); q->Next()) {
        assets->push_back(
            Asset{q->AsInt64(QStringLiteral("id")), q->AsString(QStringLiteral("mc"))});
    }
    return true;
}

// Rows of all assets in the account range are loaded together; the choice of one asset is left to
// BuildRows.
bool ReadLedger(const QString& dbFile, const AccountRange& range, const QString& year, int month1,
                int month2, std::vector<LedgerRow>* rows, QString* error) {
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, dbFile,
                   QStringLiteral("select * from gdzc_mx1 where (month>=?) and (month<=?)"),
                   {range.from, range.to, year, month1, month2})) {
        *error = q ? q->ErrorText() : QString();
        return false;
    }
    rows->clear();
    rows->reserve(static_cast<size_t>(q->RecordCount()));
    for (q->First(); !q->Eof(); q->Next()) {
        LedgerRow r;
        r.fzdm1 = q->AsInt64(QStringLiteral("fzdm1"));
        r.kjsx = q->AsInt(QStringLiteral("kjsx"));
        r.year = q->AsInt(QStringLiteral("year"));
        r.month = q->AsInt(QStringLiteral("month"));
        r.day = q->AsInt(QStringLiteral("day"));
        r.flag = q->AsInt(QStringLiteral("flag"));
        r.pzh = q->AsInt(QStringLiteral("pzh"));
        r.line = q->AsInt(QStringLiteral("XhinPzh"));
        r.fjs = q->AsInt(QStringLiteral("fjs"));
        r.zy = q->AsString(QStringLiteral("zy"));
        r.jfsl = q->AsDouble(QStringLiteral("jfsl"));
        r.jfdj = q->AsDouble(QStringLiteral("jfdj"));
        r.jfje = q->AsDouble(QStringLiteral("jfje"));
        r.dfsl = q->AsDouble(QStringLiteral("dfsl"));
        r.dfdj = q->AsDouble(QStringLiteral("dfdj"));
        r.dfje = q->AsDouble(QStringLiteral("dfje"));
        r.yesl = q->AsDouble(QStringLiteral("yesl"));
        r.yedj = q->AsDouble(QStringLiteral("yedj"));
        r.yeje = q->AsDouble(QStringLiteral("yeje"));
        rows->push_back(std::move(r));
    }
    return true;
}

// Works in four passes: group the asset's rows by key, write each group's figures into one grid
// row, fill the missing balances, then compute net values and blank the voucher cells. The order
// matters, since the net value needs the filled balances.
std::vector<QStringList> BuildRows(const std::vector<LedgerRow>& ledger, qint64 id) {
    using Key = std::tuple<int, int, int, int, int>;
    // The map only finds a key again. Row order comes from the index stored with it, which is the
    // grid size when the key first appeared.
    std::map<Key, size_t> keys;
    std::vector<QStringList> grid;
    // Grows in step with grid, so one index serves both. The pointers refer into ledger, which
    // must stay unchanged during the call.
    std::vector<std::vector<const LedgerRow*>> members;
    for (const LedgerRow& r : ledger) {
        if (r.fzdm1 != id) {
            continue;
        }
        // The account attribute kjsx is left out of the key, which is what brings a cost row and a
        // depreciation row of the same voucher line together.
        const Key key{r.year, r.month, r.flag, r.pzh, r.line};
        const auto [found, added] = keys.try_emplace(key, grid.size());
        const size_t k = found->second;
        if (added) {
            members.emplace_back();
            QStringList row(kColCount);
            row[0] = QString::number(k + 1);
            row[1] = QString::number(r.year);
            row[2] = QString::number(r.month);
            row[4] = QString::number(r.pzh);
            // Flag and line are kept as texts in the last two columns; the later passes read the
            // flag back from there.
            row[kFlagCol] = QString::number(r.flag);
            row[kLineCol] = QString::number(r.line);
            grid.push_back(row);
        }
        members[k].push_back(&r);
    }
    if (grid.empty()) {
        QStringList empty(kColCount);
        empty[0] = QStringLiteral("1");
        return {empty};
    }
    for (size_t k = 0; k < grid.size(); ++k) {
        QStringList& row = grid[k];
        // Members are applied in ledger order, so the day, attachments and summary come from the
        // last one. A zero quantity, price or amount does not overwrite what an earlier member
        // wrote.
        for (const LedgerRow* r : members[k]) {
            row[3] = QString::number(r->day);
            row[5] = QString::number(r->fjs);
            row[6] = r->zy;
            double sl = 0;
            double dj = 0;
            // Rows with flag 0 or 1 show the balance quantity and price; the others show those of
            // the movement.
            if (r->flag == 0 || r->flag == 1) {
                sl = r->yesl;
                dj = r->yedj;
            } else {
                if (r->dfje != 0) {
                    sl = r->dfsl - r->jfsl;
                    dj = r->dfdj;
                }
                // Tested second, so the debit side wins when both amounts are set. With jfsl 5 and
                // dfsl 2 the quantity becomes 3 at the debit price.
                if (r->jfje != 0) {
                    sl = r->jfsl - r->dfsl;
                    dj = r->jfdj;
                }
            }
            if (sl != 0) {
                row[7] = Number(RoundTo(sl, 4));
            }
            if (dj != 0) {
                row[8] = Number(dj);
            }
            // Picks the first column of the debit, credit, balance group. A cost row with debit
            // and balance 12000 fills columns 9 and 11; a depreciation row with credit and balance
            // 500 fills 13 and 14, and the net value becomes 11500.
            const int base = r->kjsx == 14 ? 9 : 12;
            if (r->jfje != 0) {
                row[base] = Number(r->jfje);
            }
            if (r->dfje != 0) {
                row[base + 1] = Number(r->dfje);
            }
            row[base + 2] = Number(r->yeje);
        }
    }
    // The balances carried into rows without them (the sum rows aside), then onto the sum rows.
    const auto isSum = [](const QStringList& row) {
        return row[kFlagCol] == QLatin1String("8") || row[kFlagCol] == QLatin1String("9");
    };
    // Each balance column is filled on its own. Cost balances 100, empty, 150 and a sum row become
    // 100, 100, 150, 150. Gaps before the first known balance stay empty.
    for (int col : {11, 14}) {
        QString last = grid.front()[col];
        for (QStringList& row : grid) {
            if (isSum(row)) {
                continue;
            }
            if (row[col].isEmpty()) {
                row[col] = last;
            } else {
                last = row[col];
            }
        }
        // The second pass starts again from the top because a sum row takes the balance of the
        // nearest ordinary row above it, replacing its own. A sum row in first place keeps what it
        // has.
        last = grid.front()[col];
        for (QStringList& row : grid) {
            if (isSum(row)) {
                row[col] = last;
            } else {
                last = row[col];
            }
        }
    }
    for (QStringList& row : grid) {
        // Rounding to two places removes the tiny remainders that subtracting doubles can leave.
        row[15] = Number(RoundTo(Value(row[11]) - Value(row[14]), 2));
        // The voucher number is needed as part of the key until now. Once it is blank, a double
        // click on such a row opens no voucher.
        if (row[kFlagCol] != QLatin1String("3")) {
            row[3].clear();
            row[4].clear();
            row[5].clear();
        }
    }
    return grid;
}

// The trim drops the padding that the 12-character format puts in front of short figures.
QString CellText(int col, int row, const QString& text) {
    if (row >= 2 && col >= 7 && col <= 15) {
        return BookText::CellFigure(text, 12, 2).trimmed();
    }
    return text;
}

bool CellCentred(int col, int row) {
    return row <= 1 || col <= 5;
}

QString ExportName(const QString& setName) {
    return ExportFileName(setName.trimmed() + QStringLiteral("_固定资产明细账"));
}

}  // namespace GdzcMx
