/*
 * Turns the texts of a voucher line into the captions and figures of the balance pop-up. The small
 * predicates decide what applies to the line, and the item test also narrows the query, so the
 * item row and the sums follow the same rule. The functions keep no state between calls.
 */
#include "vouchers/entry/DspYECore.h"

#include <memory>

#include <QVariantList>

#include "core/base/Codes.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"

namespace {

// The JDY_YM_Kmfz5 fields of each row: amounts and quantities.
const std::array<QString, kDspYERows> kDspYEAmountFields = {
    QStringLiteral("ncJE"),   QStringLiteral("jfjeYJ"), QStringLiteral("dfjeYJ"),
    QStringLiteral("jfjeLJ"), QStringLiteral("dfjeLJ"), QStringLiteral("jeYE")};
// Both field lists and both result arrays share one index, so a row must keep its position in all
// of them.
const std::array<QString, kDspYERows> kDspYEQuantityFields = {
    QStringLiteral("ncSL"),   QStringLiteral("jfslYJ"), QStringLiteral("dfslYJ"),
    QStringLiteral("jfslLJ"), QStringLiteral("dfslLJ"), QStringLiteral("slYE")};

// Text that reads as a whole number is bound as a number, so "06" becomes 6; anything else is
// bound as trimmed text.
QVariant NumberParam(const QString& text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(text.trimmed());
}

}  // namespace

// As a text comparison, an empty id, "0" and "-1" all count as no item, while "5" and "12" count
// as one.
bool DspYEHasItem(const DspYEParams& p) {
    return p.Fzdm1 > QStringLiteral("0");
}

bool DspYEShowsQuantity(const DspYEParams& p) {
    return HasQuantity(p.Kjsx) || IsForeignCurrency(p.Fzsx);
}

// If both apply, the foreign-currency title replaces the quantity title.
QString DspYEQuantityTitle(const DspYEParams& p) {
    QString title;
    if (HasQuantity(p.Kjsx)) {
        title = QStringLiteral("数量");
    }
    if (IsForeignCurrency(p.Fzsx)) {
        title = QStringLiteral("外币");
    }
    return title;
}

QString DspYEPeriodText(const DspYEParams& p) {
    return QStringLiteral("至") + p.Year + QStringLiteral("年") + p.Month + QStringLiteral("月");
}

QString DspYEAccountText(const DspYEParams& p) {
    return QStringLiteral("会计科目：") + p.Kjdm + QStringLiteral(" ") + p.Kjmc;
}

QString DspYEItemText(const DspYEParams& p) {
    return QStringLiteral("辅助科目：") + p.Fzmc;
}

bool DspYEReadFigures(const DspYEParams& p, DspYEFigures* figures, QString* error) {
    *figures = DspYEFigures();
    std::unique_ptr<DbQuery> qry;
    // Parameters are bound by position, so the item id has to be appended after these four.
    QVariantList params{p.Kjdm, p.Kjdm, NumberParam(p.Year), NumberParam(p.Month)};
    QString sql = QStringLiteral("select * from JDY_YM_Kmfz5");
    if (DspYEHasItem(p)) {
        // The item's rows only (the id bound, never spliced into the statement).
        sql += QStringLiteral(" where (fzdm1 = ?)");
        params << NumberParam(p.Fzdm1);
    }
    if (!OpenQuery(qry, p.DbName, sql, params)) {
        if (error) {
            *error = qry ? qry->ErrorText() : QString();
        }
        return false;
    }
    // Tells an account without rows from one whose figures are all zero.
    figures->hasRows = !qry->IsEmpty();
    for (qry->First(); !qry->Eof(); qry->Next()) {
        for (int i = 0; i < kDspYERows; ++i) {
            const auto at = static_cast<size_t>(i);
            figures->amounts[at] += RoundTo(qry->AsDouble(kDspYEAmountFields[at]), 2);
            figures->quantities[at] += RoundTo(qry->AsDouble(kDspYEQuantityFields[at]), 2);
        }
    }
    for (int i = 0; i < kDspYERows; ++i) {
        const auto at = static_cast<size_t>(i);
        // Rounds again because adding doubles leaves residues: 0.1 + 0.2 gives
        // 0.30000000000000004, which becomes 0.3.
        figures->amounts[at] = RoundTo(figures->amounts[at], 2);
        figures->quantities[at] = RoundTo(figures->quantities[at], 2);
    }
    return true;
}
