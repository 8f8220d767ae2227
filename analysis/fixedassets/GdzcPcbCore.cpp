/*
 * Decides whether a set keeps fixed assets and builds the inventory table for one year and month.
 * ReadTable goes through the query result twice, first for the sums and then for the rows, because
 * the total row stands above the assets it adds up. The result is finished grid text plus the raw
 * totals, and CellText and CellCentred say how a grid should draw it. HasGdzcAccounts and
 * NoGdzcLines also serve the detail ledger window, which shows the explanation when the accounts
 * are absent.
 */
#include "analysis/fixedassets/GdzcPcbCore.h"

#include <memory>

#include "books/toolkit/BookText.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"
#include "core/workbook/MyToXls.h"

namespace GdzcPcb {

// The window joins these lines with line breaks, so the empty strings become blank lines.
QStringList NoGdzcLines() {
    return {QStringLiteral("▲该账套未设置固定资产属性，或设置不符合要求，"),
            QStringLiteral("　故无法自动计提折旧、没有固定资产盘存表、明细账等。"),
            QString(),
            QStringLiteral("▲固定资产的完整使用流程请见："),
            QString(),
            QStringLiteral("　[基础设置]－[会计科目与辅助科目设置]界面上的"),
            QString(),
            QStringLiteral("　[如何启用固定资产功能？]"),
            QString()};
}

// Both attributes must be present, so each is counted by its own query; a single count over 13 or
// 14 could not tell that one is missing.
bool HasGdzcAccounts(const QString& dbFile) {
    if (dbFile.isEmpty()) {
        return false;
    }
    return GetSqlRecordCount(dbFile, QStringLiteral("select sx from kjkmGL where sx=13")) > 0 &&
           GetSqlRecordCount(dbFile, QStringLiteral("select sx from kjkmGL where sx=14")) > 0;
}

// Only doubles go through the general number format. Integers and texts keep the form QVariant
// gives them.
QString ValueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    if (value.typeId() == QMetaType::Double) {
        return BookText::GeneralNumber(value.toDouble());
    }
    return value.toString();
}

// The order here must match the indexes ReadTable writes and the column numbers tested in CellText
// and CellCentred.
QStringList Heads() {
    return {QStringLiteral("行号"),
            QStringLiteral("资产名称"),
            QStringLiteral("计量单位"),
            QStringLiteral("数量"),
            QStringLiteral("单价"),
            QStringLiteral("总原值"),
            QStringLiteral("累计折旧"),
            QStringLiteral("净值"),
            QStringLiteral("备注"),
            QStringLiteral("起止折旧年月"),
            QStringLiteral("每计量单位的每月折旧额"),
            QStringLiteral("资产编号"),
            QStringLiteral("资产类别"),
            QStringLiteral("生产厂家"),
            QStringLiteral("购买年"),
            QStringLiteral("购买月"),
            QStringLiteral("预计使用年限"),
            QStringLiteral("预计残值"),
            QStringLiteral("使用部门"),
            QStringLiteral("使用状态")};
}

std::vector<int> Widths() {
    return {35,  170, 60,  55,  90,  110, 110, 110, 100, 120,
            160, 100, 100, 100, 100, 100, 100, 100, 100, 100};
}

// The table is built in a local and moved out at the end, so on a failed read the caller keeps the
// old one.
bool ReadTable(const QString& dbFile, const QString& year, const QString& month, bool showZero,
               Table* table, QString* error) {
    std::unique_ptr<DbQuery> q;
    // Without showZero, assets with no net value left drop out of the rows and also out of the
    // totals, which are summed from the same result.
    const QString sql =
        showZero ? QStringLiteral("select * from gdzc_pcb ")
                 : QStringLiteral("select * from gdzc_pcb where (gdzcJE>0) and (netValue>0)");
    if (!OpenQuery(q, dbFile, sql, {year, month, QStringLiteral("0")})) {
        *error = q ? q->ErrorText() : QString();
        return false;
    }
    Table t;
    t.assets = q->RecordCount();
    for (q->First(); !q->Eof(); q->Next()) {
        t.totals.sl += q->AsDouble(QStringLiteral("gdzcSL"));
        t.totals.je += q->AsDouble(QStringLiteral("gdzcJE"));
        t.totals.zj += q->AsDouble(QStringLiteral("ljzjJE"));
        t.totals.net += q->AsDouble(QStringLiteral("netValue"));
    }
    // Guards the division. A cost of 1000 over a quantity of 3 gives a unit price of 333.3333.
    if (t.totals.sl != 0) {
        t.totals.dj = RoundTo(t.totals.je / t.totals.sl, 4);
    }
    // The sums in totals stay unrounded apart from the unit price; only the texts of this row are
    // rounded. A single asset would just repeat itself, so it gets no total row.
    if (t.assets >= 2) {
        QStringList total(kColCount);
        total[1] = kTotalLabel;
        total[3] = BookText::GeneralNumber(RoundTo(t.totals.sl, 4));
        total[4] = BookText::GeneralNumber(t.totals.dj);
        total[5] = BookText::GeneralNumber(RoundTo(t.totals.je, 2));
        total[6] = BookText::GeneralNumber(RoundTo(t.totals.zj, 2));
        total[7] = BookText::GeneralNumber(RoundTo(t.totals.net, 2));
        t.rows.push_back(total);
    }
    // Reads from whichever record the query stands on, so it is only useful inside the loop below.
    const auto v = [&q](const char* field) { return ValueText(q->Value(QLatin1String(field))); };
    // The first loop left the query at its end, so it has to be rewound before the rows are read.
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList row(kColCount);
        row[1] = v("mc");
        row[2] = v("dwmc");
        row[3] = v("gdzcSL");
        row[4] = v("gdzcDJ");
        row[5] = v("gdzcJE");
        row[6] = v("ljzjJE");
        row[7] = v("netValue");
        row[8] = v("bz");
        // Gives a span such as 2020.1～2025.12. Null parts come back empty and leave just the
        // separators.
        row[9] = v("f_y1") + u'.' + v("f_m1") + u'～' + v("f_y2") + u'.' + v("f_m2");
        row[10] = v("f_per_per");
        row[11] = v("f_no");
        row[12] = v("f_lb");
        row[13] = v("f_firm");
        row[14] = v("f_buy_y");
        row[15] = v("f_buy_m");
        row[16] = v("f_use_y");
        row[17] = v("f_resi_v");
        row[18] = v("f_depart");
        row[19] = v("f_status");
        t.rows.push_back(row);
    }
    // Together with the total row this means the table has at least one row: none gives one empty
    // row, one asset gives two rows, three assets give four.
    if (t.assets <= 1) {
        t.rows.push_back(QStringList(kColCount));
    }
    // Numbering comes last so that it covers the total and empty rows too; the total row is
    // therefore number 1.
    for (size_t r = 0; r < t.rows.size(); ++r) {
        t.rows[r][0] = QString::number(r + 1);
    }
    *table = std::move(t);
    return true;
}

// The quantity in column 3 is left in its general form, so it is not forced to two decimals.
QString CellText(int col, int row, const QString& text) {
    if (row >= 1 && (col == 4 || col == 5 || col == 6 || col == 7 || col == 17)) {
        return BookText::CellFigure(text, 12, 2).trimmed();
    }
    return text;
}

bool CellCentred(int col, int row) {
    return row == 0 || col == 0 || col == 2 || col == 3 || col == 4;
}

QString ExportName(const QString& setName) {
    return ExportFileName(setName.trimmed() + QStringLiteral("_固定资产盘存表"));
}

}  // namespace GdzcPcb
