#include "vouchers/document/VoucherLine.h"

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
