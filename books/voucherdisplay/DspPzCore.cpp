/*
 * Reads one voucher from a book's database and prepares its lines, totals and line details for
 * display. Load turns each stored line into a list of texts, and Sum and Details later read those
 * lists by column number. The numbering is therefore shared by all three: a column moved in one
 * must move in the others. Columns 0 to 5 match Heads and Widths, while the later ones carry
 * codes, quantities and attributes that Details turns into labelled texts.
 */
#include "books/voucherdisplay/DspPzCore.h"

#include <memory>

#include <QHash>

#include "books/toolkit/BookCodes.h"
#include "core/db/MyCommFrms.h"
#include "core/db/MyDBUtils.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

namespace DspPz {

QStringList Heads() {
    return {QStringLiteral("行号"),     QStringLiteral("摘要"),     QStringLiteral("会计科目"),
            QStringLiteral("辅助科目"), QStringLiteral("借方金额"), QStringLiteral("贷方金额")};
}

// One width for each entry of Heads, in the same order.
std::vector<int> Widths() {
    return {28, 170, 200, 150, 100, 100};
}

// Load appends this straight after "pzh = ?", so the leading blank is needed. Any value other than
// "0", an empty one included, sorts by amounts; ascending dfje puts lines with a zero credit
// first.
QString OrderBy(const QString& pzOrder) {
    // The line id keeps lines of equal keys in the order they were stored.
    return pzOrder == QLatin1String("0") ? QStringLiteral(" order by XhInPzh, id ")
                                         : QStringLiteral(" order by dfje, jfje, id ");
}

namespace {

// Null gives an empty text while a stored zero gives "0", so the two stay distinguishable in a
// row. The comparison with 0.0 also catches negative zero, which thus shows no sign.
QString Text(const QVariant& v) {
    if (v.isNull() || !v.isValid()) {
        return {};
    }
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return d == 0.0 ? QStringLiteral("0") : FloatToText(d);
    }
    return v.toString();
}

struct Named {
    QString mc;
    QString sx;
};

}  // namespace

// `found` stays unset both when the query fails and when no line matches; only the failure writes
// `error`, so a caller that must tell them apart should clear it first.
Voucher Load(const QString& dbName, const QString& year, const QString& month, const QString& pzh,
             const QString& orderBy, QString* error) {
    Voucher v;
    std::unique_ptr<DbQuery> lines;
    if (!OpenQuery(
            lines, dbName,
            QStringLiteral("select * from pzGL where year = ? and month = ? and pzh = ?") + orderBy,
            {year, month, pzh})) {
        // OpenQuery may leave no query object behind, in which case the error text is empty.
        if (error) {
            *error = lines ? lines->ErrorText() : QString();
        }
        return v;
    }
    if (lines->IsEmpty()) {
        return v;
    }
    // Both name tables are read once into hashes, so the line loop needs no further queries. If
    // either cannot be opened, the voucher still loads, with those names blank and `error`
    // untouched.
    QHash<QString, Named> accounts;
    std::unique_ptr<DbQuery> km;
    if (OpenQuery(km, dbName, QStringLiteral("select dm, mc, fx, sx from kjkmEndALL"))) {
        for (km->First(); !km->Eof(); km->Next()) {
            accounts.insert(
                km->AsString(QStringLiteral("dm")),
                {km->AsString(QStringLiteral("mc")), km->AsString(QStringLiteral("sx"))});
        }
    }
    QHash<QString, Named> items;
    std::unique_ptr<DbQuery> fz;
    if (OpenQuery(fz, dbName, QStringLiteral("select id, mc, sx from fzkmGL"))) {
        for (fz->First(); !fz->Eof(); fz->Next()) {
            items.insert(fz->AsString(QStringLiteral("id")),
                         {fz->AsString(QStringLiteral("mc")), fz->AsString(QStringLiteral("sx"))});
        }
    }
    // The voucher's own fields come from its first line. The loop below starts on that same line,
    // so nothing may advance the query in between.
    lines->First();
    v.found = true;
    v.year = lines->AsString(QStringLiteral("year"));
    v.month = lines->AsString(QStringLiteral("month"));
    v.day = lines->AsString(QStringLiteral("day"));
    v.pzh = lines->AsString(QStringLiteral("pzh"));
    v.fjs = lines->AsString(QStringLiteral("fjs"));
    int n = 0;
    for (; !lines->Eof(); lines->Next()) {
        QStringList row;
        row.reserve(kColCount);
        // Every column must exist before the assignments by index below, which reach column 22.
        // Column 19 is not assigned and stays empty.
        for (int c = 0; c < kColCount; ++c) {
            row << QString();
        }
        auto value = [&](const char* field) { return Text(lines->Value(QLatin1String(field))); };
        row[0] = QString::number(++n);
        row[1] = lines->AsString(QStringLiteral("zy"));
        const QString kjdm = value("kjdm");
        const auto account = accounts.constFind(kjdm);
        // An unknown code leaves name and attribute blank, but the code itself is still stored in
        // column 6.
        if (account != accounts.cend()) {
            row[2] = account->mc;
            row[7] = account->sx;
        }
        const QString fzdm1 = value("fzdm1");
        const auto item = items.constFind(fzdm1);
        if (item != items.cend()) {
            row[3] = item->mc;
            row[9] = item->sx;
        }
        // The second item is looked up in the same hash as the first, but only its name is kept;
        // Details shows it as 对方单位.
        const QString fzdm2 = value("fzdm2");
        const auto party = items.constFind(fzdm2);
        if (party != items.cend()) {
            row[20] = party->mc;
        }
        row[4] = value("jfje");
        row[5] = value("dfje");
        row[6] = kjdm;
        row[8] = fzdm1;
        row[10] = fzdm2;
        row[11] = value("qtxx1");
        row[12] = value("qtxx2");
        row[13] = value("jfsl");
        row[14] = value("jfdj");
        row[15] = value("dfsl");
        row[16] = value("dfdj");
        row[17] = value("bz");
        row[18] = value("id");
        row[21] = value("kjsx");
        row[22] = value("fzsx");
        v.lines.push_back(row);
    }
    return v;
}

// Short rows, blanks and texts that are no number count as 0. Rounding after each addition keeps
// binary remainders from building up, but fractions of a cent are lost line by line: 0.004 twice
// gives 0, not 0.01.
Totals Sum(const std::vector<QStringList>& rows) {
    Totals t;
    for (const QStringList& row : rows) {
        const double debit = TextToFloat(row.value(4).trimmed()).value_or(0.0);
        const double credit = TextToFloat(row.value(5).trimmed()).value_or(0.0);
        t.debit = RoundTo(t.debit + debit, 2);
        t.credit = RoundTo(t.credit + credit, 2);
    }
    return t;
}

// Changes the caller's row: it is padded to kColCount, and blank figures and codes become "0".
// Padding comes first because the code in column 6 is read by index; a row without that code
// returns before any zeros are filled in.
LineInfo Details(QStringList& row) {
    LineInfo info;
    while (row.size() < kColCount) {
        row << QString();
    }
    const QString kjdm = row[6].trimmed();
    if (kjdm.isEmpty()) {
        return info;
    }
    // Only truly empty texts are replaced; one made of blanks stays. Column 7 must be filled
    // before `sx` is taken from it below.
    for (int c : {4, 5, 7, 8, 9, 10, 13, 14, 15, 16}) {
        if (row[c].isEmpty()) {
            row[c] = QStringLiteral("0");
        }
    }
    info.shown = true;
    const QString sx = row[7].trimmed();
    QString heads[4];
    if (TextIsCode(sx, Kjsx::GoodsWithQuantity) || TextIsCode(sx, Kjsx::FixedAssetCost)) {
        info.figures = true;
        heads[0] = QStringLiteral("借方数量：");
        heads[1] = QStringLiteral("借方单价：");
        heads[2] = QStringLiteral("贷方数量：");
        heads[3] = QStringLiteral("贷方单价：");
    }
    // Comes after the quantity check so that its four headings overwrite those set there.
    if (TextIsCode(row[9].trimmed(), FzSx::ForeignCurrency)) {  // a foreign-currency item wins
        info.figures = true;
        heads[0] = QStringLiteral("借方外币：");
        heads[1] = QStringLiteral("借方汇率：");
        heads[2] = QStringLiteral("贷方外币：");
        heads[3] = QStringLiteral("贷方汇率：");
    }
    info.journal = TextIsCode(sx, Kjsx::Journal);
    info.kjdm = QStringLiteral("会计代码：") + kjdm;
    info.kjsx = QStringLiteral("科目属性：") + GetKjsxName(sx.toInt(), false);
    // Without `figures` the headings are empty, and these four hold the bare numbers.
    info.jfsl = heads[0] + row[13];
    info.jfdj = heads[1] + row[14];
    info.dfsl = heads[2] + row[15];
    info.dfdj = heads[3] + row[16];
    // Filled for every account, so `journal` is what tells whether they apply.
    info.rjz1 = QStringLiteral("对方单位：") + row[20];
    info.rjz2 = QStringLiteral("票据类型：") + row[11];
    info.rjz3 = QStringLiteral("票据号码：") + row[12];
    return info;
}

}  // namespace DspPz
