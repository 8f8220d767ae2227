#include "vouchers/document/VoucherLine.h"

#include "core/base/Codes.h"
#include "core/text/Rounding.h"

void VoucherLine::Clear() {
    for (int c = 1; c < kVoucherColCount; ++c) {
        (*this)[c].clear();
    }
}

bool IsFilledWithZero(int col) {
    switch (col) {
        case kColJfJE:
        case kColDfJE:
        case kColKjSx:
        case kColFzdm1:
        case kColFzSx:
        case kColFzdm2:
        case kColJfSL:
        case kColJfDJ:
        case kColDfSL:
        case kColDfDJ:
            return true;
        default:
            return false;
    }
}

bool IsBlankCell(const QString& text) {
    for (QChar c : text) {
        if (c != u' ') {
            return false;
        }
    }
    return true;
}

void FillEmptyNumbers(VoucherLine& line) {
    for (int c = 0; c < kVoucherColCount; ++c) {
        if (IsFilledWithZero(c) && IsBlankCell(line[c])) {
            line[c] = QStringLiteral("0");
        }
    }
}

bool NeedsAuxData(const VoucherLine& line) {
    const QString& kjsx = line[kColKjSx];
    return HasQuantity(kjsx) || IsJournal(kjsx) || IsForeignCurrency(line[kColFzSx]);
}

bool IsCellComplete(const VoucherLine& line, int col) {
    const QString zero = QStringLiteral("0");
    switch (col) {
        case kColZy:
            return true;
        case kColKmName:
            return !IsBlankCell(line[kColKmName].trimmed()) &&
                   !IsBlankCell(line[kColKjdm].trimmed());
        case kColFzName:
            if (TextIsCode(line[kColKjSx], Kjsx::None)) {
                return true;
            }
            return HasItems(line[kColKjSx]) && line[kColFzdm1] != zero &&
                   !IsBlankCell(line[kColFzName].trimmed());
        case kColJfJE:
        case kColDfJE: {
            // A journal line with its counter-party needs nothing more; an adjustment line may
            // leave the quantity (or foreign amount) at 0.
            const bool journalComplete = IsJournal(line[kColKjSx]) &&
                                         TextIsCode(line[kColFzSx], FzSx::None) &&
                                         line[kColFzdm2] != zero;
            if (!NeedsAuxData(line) || journalComplete) {
                return true;
            }
            const double d = CellNumber(line[kColJfJE]);
            const double c = CellNumber(line[kColDfJE]);
            const bool adjustment = line[kColBz] == kBzAdjustment;
            if (col == kColJfJE) {
                return (d == 0 && line[kColJfSL] == zero) || (d != 0 && line[kColJfSL] != zero) ||
                       (d != 0 && adjustment);
            }
            return d != 0 || (c != 0 && line[kColDfSL] != zero) || (c != 0 && adjustment);
        }
        default:
            return false;
    }
}

QString NumberCellText(double value) {
    if (value == 0) {
        return QStringLiteral("0");  // never "-0"
    }
    return QString::number(value, 'g', 15);
}

double CellNumber(const QString& text, bool* ok) {
    bool good = false;
    const double v = text.trimmed().toDouble(&good);
    if (ok) {
        *ok = good;
    }
    return good ? v : 0.0;
}

bool AmountsBalance(double debitSum, double creditSum) {
    return ToCents(RoundTo(debitSum, 2)) == ToCents(RoundTo(creditSum, 2));
}
