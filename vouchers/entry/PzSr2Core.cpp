/*
 * Computes and converts the values of one voucher line's auxiliary data without touching a widget.
 * PzSr2ParamsFromLine copies a line into PzSr2Params, the other functions classify it, keep its
 * three numbers consistent and read balances or prices, and PzSr2SaveFields followed by
 * PzSr2ApplyToLine carries the typed values back into the document. Amounts are held to 2
 * decimals, quantities and prices to 4. The functions keep no state between calls: the last prices
 * and the document belong to the caller.
 */
#include "vouchers/entry/PzSr2Core.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include <QVariantList>

#include "core/base/Codes.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/text/NumberText.h"
#include "core/text/Rounding.h"
#include "vouchers/document/VoucherDocument.h"
#include "vouchers/document/VoucherLine.h"

namespace {

// A field's value: its trimmed text as a number, 0 when it is none.
double FieldValue(const QString& text) {
    return TextToFloat(text.trimmed()).value_or(0.0);
}

// A value in whole units of 0.0001 (after rounding to 4 places), for the 0.01 band.
std::int64_t TenThousandths(double value) {
    // Whole units make the comparison exact: a difference of 0.01 is 100 units, with no binary
    // residue to push it over the limit.
    return static_cast<std::int64_t>(std::llround(RoundTo(value, 4) * 10000.0));
}

// A saved-query parameter: the number when the text is one, else the text as it is.
QVariant NumberParam(const QString& text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    // SQLite does not treat the integer 5 and the text '5' as equal where no column affinity
    // applies, so numeric text is bound as a number. Leading zeros are lost that way, which is why
    // the account code is passed unconverted.
    return ok ? QVariant(n) : QVariant(text.trimmed());
}

// The JDY_YM_Kmfz5 rows of the line's account and item at the end of (year, month).
bool OpenItemBalance(std::unique_ptr<DbQuery>& qry, const PzSr2Params& p, const QString& year,
                     const QString& month, QString* error) {
    const bool ok =
        OpenQuery(qry, p.DbName, QStringLiteral("select * from JDY_YM_Kmfz5 where (fzdm1 = ?)"),
                  {p.Kjdm, p.Kjdm, NumberParam(year), NumberParam(month), NumberParam(p.Fzdm1)});
    if (!ok && error) {
        *error = qry ? qry->ErrorText() : QString();
    }
    return ok;
}

QString RefusedText(const QString& field) {
    // arg() replaces both occurrences of %1, so the field name is given once.
    return QStringLiteral("%1无法算出（除数为0或结果超出范围），%1保持原值。").arg(field);
}

}  // namespace

bool PzSr2IsQuantityLine(const PzSr2Params& p) {
    return HasQuantity(p.Kjsx);
}

bool PzSr2IsForeignLine(const PzSr2Params& p) {
    return IsForeignCurrency(p.Fzsx);
}

bool PzSr2IsJournalLine(const PzSr2Params& p) {
    return IsJournal(p.Kjsx);
}

bool PzSr2ShowsAmountPanel(const PzSr2Params& p) {
    return PzSr2IsQuantityLine(p) || PzSr2IsForeignLine(p);
}

bool PzSr2ShowsJournalPanel(const PzSr2Params& p) {
    // A foreign-currency journal line passes this test and PzSr2ShowsAmountPanel too, so it gets
    // both panels.
    return PzSr2IsJournalLine(p) && (TextIsCode(p.Fzsx, FzSx::None) || IsForeignCurrency(p.Fzsx));
}

PzSr2Captions PzSr2CaptionsFor(const PzSr2Params& p) {
    PzSr2Captions c;
    const bool debit = p.Side == 0;
    if (PzSr2IsForeignLine(p)) {
        c.qmth = QStringLiteral("这是调汇处理，允许外币或汇率为0");
        c.je = debit ? QStringLiteral("借方金额") : QStringLiteral("贷方金额");
        c.sl = debit ? QStringLiteral("借方外币") : QStringLiteral("贷方外币");
        c.dj = debit ? QStringLiteral("借方汇率") : QStringLiteral("贷方汇率");
    }
    // Tested second, so the quantity captions win if a line is both kinds; a line of neither kind
    // gets empty captions.
    if (PzSr2IsQuantityLine(p)) {
        c.qmth = QStringLiteral("这是调账处理，允许数量或单价为0");
        c.je = debit ? QStringLiteral("借方金额") : QStringLiteral("贷方金额");
        c.sl = debit ? QStringLiteral("借方数量") : QStringLiteral("贷方数量");
        c.dj = debit ? QStringLiteral("借方单价") : QStringLiteral("贷方单价");
    }
    return c;
}

QString PzSr2KeyHelp() {
    return QStringLiteral(
        "在数量栏按等号调出计算器\n光标处于单价栏时：\nF5 自动提取上  月末单价\n"
        "F6 自动提取移动平均单价\nF7 提取本次操作最后单价");
}

QString PzSr2NumberText(double value) {
    return NumberCellText(value);
}

void RecalcAuxAmount(PzSr2Changed changed, PzSr2Fields& fields, bool qmth, bool quantityLine,
                     bool foreignLine, QString* refused) {
    if (refused) {
        refused->clear();
    }
    for (QString* text : {&fields.je, &fields.sl, &fields.dj}) {
        if (text->trimmed().isEmpty()) {
            *text = QStringLiteral("0");
        }
    }
    double je = RoundTo(FieldValue(fields.je), 2);
    double sl = RoundTo(FieldValue(fields.sl), 4);
    double dj = RoundTo(FieldValue(fields.dj), 4);
    // An adjustment line leaves here before the write-back, so its texts stay as typed apart from
    // the empty ones that became "0".
    if (qmth) {
        return;
    }
    // The names the operator sees for the quantity and the price of this line.
    const bool quantityNames = quantityLine || !foreignLine;
    const QString slName = quantityNames ? QStringLiteral("数量") : QStringLiteral("外币");
    const QString djName = quantityNames ? QStringLiteral("单价") : QStringLiteral("汇率");
    QString why;
    // An amount of 0 counts as not yet known, so clearing it while quantity and price are set
    // brings the product back. With quantity 7 and price 1.2345 the amount becomes 8.64; if the
    // quantity was the field left, the next step then turns the price into 1.2343.
    if (sl != 0 && dj != 0 && je == 0) {
        const double v = RoundTo(sl * dj, 2);
        if (std::isfinite(v)) {
            je = v;
        } else {
            why = RefusedText(QStringLiteral("金额"));
        }
    }
    // After a refusal nothing else is derived from the value that stayed as it was.
    if (why.isEmpty() && (changed == PzSr2Changed::Amount || changed == PzSr2Changed::Quantity) &&
        sl != 0) {
        const double v = RoundTo(je / sl, 4);
        if (std::isfinite(v)) {
            dj = v;
        } else {
            why = RefusedText(djName);
        }
    }
    if (why.isEmpty() && changed == PzSr2Changed::Price && dj != 0) {
        bool derive = sl == 0;
        if (!derive) {
            // The price implied by the amount is compared with the typed one, so that mere
            // rounding does not disturb the quantity. With amount 100 and quantity 3 it is
            // 33.3333: typing 33.33 differs by 33 units and keeps 3, while 33.5 differs by 1667
            // and gives 2.9851, or 2.99 on a foreign line.
            const double current = RoundTo(je / sl, 4);
            derive = !std::isfinite(current) ||
                     std::llabs(TenThousandths(current) - TenThousandths(dj)) > 100;
        }
        if (derive) {
            const double v = RoundTo(je / dj, quantityLine ? 4 : 2);
            if (std::isfinite(v)) {
                sl = v;
            } else {
                why = RefusedText(slName);
            }
        }
    }
    fields.je = PzSr2NumberText(je);
    fields.sl = PzSr2NumberText(sl);
    fields.dj = PzSr2NumberText(dj);
    if (refused) {
        *refused = why;
    }
}

PzSr2BalanceHint PzSr2MakeBalanceHint(const PzSr2Params& p, double balance, double quantity) {
    PzSr2BalanceHint hint;
    hint.text = (PzSr2IsQuantityLine(p) ? QStringLiteral("【此前数量余额为：")
                                        : QStringLiteral("【此前外币余额为："));
    hint.text += FormatAmount(balance).trimmed() + QStringLiteral("】");
    // The line adds to the balance on the account's own side and takes from it on the other.
    const bool sameSide = (p.Kjfx == ToCode(Fx::Debit)) == (p.Side == 0);
    const double after = sameSide ? balance + quantity : balance - quantity;
    hint.red = TenThousandths(after) < 0;
    return hint;
}

std::optional<double> PzSr2ReadBalance(const PzSr2Params& p, QString* error) {
    std::unique_ptr<DbQuery> qry;
    if (!OpenItemBalance(qry, p, p.Year, p.Month, error)) {
        return std::nullopt;
    }
    double sum = 0;
    for (qry->First(); !qry->Eof(); qry->Next()) {
        sum += RoundTo(qry->AsDouble(QStringLiteral("slYE")), 4);
    }
    // The sum is rounded again because adding doubles can leave a residue even when each term was
    // rounded.
    return RoundTo(sum, 4);
}

PzSr2Period PzSr2PreviousPeriod(const QString& year, const QString& month) {
    // January has to change the year as well: "2024" and "1" give "2023" and "12", while "2024"
    // and "3" give "2024" and "2".
    if (month.trimmed() == QStringLiteral("1")) {
        return {QString::number(year.trimmed().toInt() - 1), QStringLiteral("12")};
    }
    return {year, QString::number(month.trimmed().toInt() - 1)};
}

std::optional<double> PzSr2FetchPrice(const PzSr2Params& p, int fkey, QString* error) {
    const PzSr2Period period =
        fkey == 5 ? PzSr2PreviousPeriod(p.Year, p.Month) : PzSr2Period{p.Year, p.Month};
    std::unique_ptr<DbQuery> qry;
    // The emptiness test must come second, since qry may be null after a failed opening. A missing
    // row or zero quantity returns nothing without setting a reason here. Unlike PzSr2ReadBalance,
    // only the first row is used.
    if (!OpenItemBalance(qry, p, period.year, period.month, error) || qry->IsEmpty()) {
        return std::nullopt;
    }
    qry->First();
    const double sl = RoundTo(qry->AsDouble(QStringLiteral("slYE")), 4);
    if (sl == 0) {
        return std::nullopt;
    }
    const double price = RoundTo(qry->AsDouble(QStringLiteral("jeYE")) / sl, 4);
    if (!std::isfinite(price)) {
        return std::nullopt;
    }
    return price;
}

double PzSr2LastPrice(const PzSr2Params& p, const PzSr2LastPrices& last) {
    // Chooses by the same test as PzSr2SaveFields, so a rate is never offered as a unit price or
    // the reverse.
    return PzSr2IsForeignLine(p) ? last.hl : last.dj;
}

void PzSr2SaveFields(PzSr2Params& p, PzSr2LastPrices& last, bool qmth, const PzSr2Fields& fields,
                     const QString& fzmc2, const QString& qtxx1, const QString& qtxx2) {
    p.Qmth = qmth;
    p.Fzmc2 = fzmc2;
    p.Qtxx1 = qtxx1;
    p.Qtxx2 = qtxx2;
    // The pairs hold pointers, so the loop writes straight into p although each pair is copied.
    for (auto [text, value] : {std::pair{&fields.sl, &p.SL}, std::pair{&fields.dj, &p.DJ},
                               std::pair{&fields.je, &p.JE}}) {
        if (const auto v = TextToFloat(text->trimmed()); v && std::isfinite(*v)) {
            *value = *v;
        }
    }
    p.JE = RoundTo(p.JE, 2);
    p.SL = RoundTo(p.SL, 4);
    p.DJ = RoundTo(p.DJ, 4);
    // Runs after the rounding, so the price remembered for F7 equals the one stored in the line.
    if (PzSr2IsForeignLine(p)) {
        last.hl = p.DJ;
    } else {
        last.dj = p.DJ;
    }
}

PzSr2Params PzSr2ParamsFromLine(VoucherDocument& doc, int col, int row, const QString& year,
                                const QString& month) {
    // Has to precede the reads below, so that they find "0" in numeric cells that were empty.
    doc.FillEmptyNumbers(row);
    const VoucherLine& line = doc.Line(row);
    const bool debit = col == kColJfJE;
    PzSr2Params p;
    p.DbName = doc.SetInfo().dbFile;
    p.Year = year;
    p.Month = month;
    p.Kjdm = line[kColKjdm];
    p.Kjsx = line[kColKjSx];
    p.Fzdm1 = line[kColFzdm1];
    p.Fzsx = line[kColFzSx];
    p.Kjfx = line[kColKmFx].trimmed().toInt();
    p.Side = debit ? 0 : 1;
    p.JE = CellNumber(line[debit ? kColJfJE : kColDfJE]);
    p.SL = CellNumber(line[debit ? kColJfSL : kColDfSL]);
    p.DJ = CellNumber(line[debit ? kColJfDJ : kColDfDJ]);
    p.Fzdm2 = line[kColFzdm2].trimmed().toInt();
    p.Fzmc2 = line[kColFzdm2Name];
    p.Qtxx1 = line[kColQtxx1];
    p.Qtxx2 = line[kColQtxx2];
    p.Qmth = line[kColBz].trimmed() == kBzAdjustment;
    return p;
}

void PzSr2ApplyToLine(VoucherDocument& doc, int col, int row, const PzSr2Params& p) {
    const bool debit = col == kColJfJE;
    // A line that is no adjustment gets this cell emptied, whatever it held before.
    doc.EditCell(kColBz, row, p.Qmth ? kBzAdjustment : QString());
    doc.EditCell(kColFzdm2, row, QString::number(p.Fzdm2));
    doc.EditCell(kColFzdm2Name, row, p.Fzmc2);
    doc.EditCell(kColQtxx1, row, p.Qtxx1);
    doc.EditCell(kColQtxx2, row, p.Qtxx2);
    // Only the side named by col is written; the opposite side's quantity, price and amount stay
    // as they are. Any column other than kColJfJE counts as credit, as in PzSr2ParamsFromLine, so
    // both calls need the same col and row.
    doc.EditCell(debit ? kColJfSL : kColDfSL, row, NumberCellText(p.SL));
    doc.EditCell(debit ? kColJfDJ : kColDfDJ, row, NumberCellText(p.DJ));
    doc.EditCell(debit ? kColJfJE : kColDfJE, row, NumberCellText(p.JE));
    doc.EditCell(kColMark, row, QStringLiteral("*"));
    doc.SetModified(true);
}

bool PzSr2BalanceQueryExists(const QString& dbName) {
    QString error;
    return GetSqlRecordCount(dbName,
                             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' "
                                            "AND lower(name) = lower('JDY_YM_Kmfz5')"),
                             {}, &error) > 0;
}
