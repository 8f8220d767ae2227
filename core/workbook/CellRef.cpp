#include "core/workbook/CellRef.h"

#include "core/workbook/CellStyle.h"

namespace Xlsx {

QString ColumnLetters(int col) {
    if (col < 1 || col > kMaxCols) {
        return {};
    }
    QString letters;
    while (col > 0) {
        const int digit = (col - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        col = (col - 1) / 26;
    }
    return letters;
}

int ColumnNumber(QStringView letters) {
    if (letters.isEmpty() || letters.size() > 3) {
        return 0;
    }
    int col = 0;
    for (const QChar ch : letters) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z') {
            return 0;
        }
        col = col * 26 + (c - u'A' + 1);
    }
    return col <= kMaxCols ? col : 0;
}

QString CellRefText(int row, int col) {
    if (!ValidCell(row, col)) {
        return {};
    }
    return ColumnLetters(col) + QString::number(row);
}

bool ParseCellRef(QStringView ref, int* row, int* col) {
    qsizetype i = 0;
    if (i < ref.size() && ref[i] == u'$') {
        ++i;
    }
    const qsizetype letterStart = i;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        ++i;
    }
    const int c = ColumnNumber(ref.mid(letterStart, i - letterStart));
    if (i < ref.size() && ref[i] == u'$') {
        ++i;
    }
    const qsizetype digitStart = i;
    long long r = 0;
    while (i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 128 && r <= kMaxRows) {
        r = r * 10 + (ref[i].unicode() - u'0');
        ++i;
    }
    if (c == 0 || i == digitStart || i != ref.size() || r < 1 || r > kMaxRows) {
        return false;
    }
    *row = static_cast<int>(r);
    *col = c;
    return true;
}

}  // namespace Xlsx
