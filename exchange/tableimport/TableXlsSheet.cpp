#include "exchange/tableimport/TableXlsSheet.h"

#include <limits>

#include "core/workbook/CellRef.h"
#include "core/workbook/WorkbookReader.h"
#include "exchange/voucherimport/XlsImportChecks.h"
#include "exchange/voucherimport/XlsImportContext.h"

TableXlsSheet::TableXlsSheet() = default;
TableXlsSheet::~TableXlsSheet() = default;

bool TableXlsSheet::Open(const QString& xlsFile, const QString& nothingDone, QString* message) {
    reader_ = OpenImportWorkbook(xlsFile.trimmed(), nothingDone, message);
    if (!reader_) {
        return false;
    }
    const Xlsx::CellRange used =
        reader_->SheetNames().isEmpty() ? Xlsx::CellRange{} : reader_->UsedRange(0);
    rows_ = used.IsEmpty() ? 0 : used.lastRow;
    lastCol_ = used.IsEmpty() ? 0 : used.lastCol;
    return true;
}

void TableXlsSheet::FindColumns(const QStringList& names) {
    columns_ = reader_ ? ::FindColumns(*reader_, lastCol_ + 2, names) : QHash<QString, int>();
}

int TableXlsSheet::ColOfAny(const QStringList& names) const {
    int col = 0;
    for (const QString& name : names) {
        col = std::max(col, Col(name));
    }
    return col;
}

QString TableXlsSheet::Text(int row, int col) const {
    if (!reader_ || col <= 0) {
        return QString();
    }
    return reader_->CellText(0, row, col).trimmed();
}

QString TableXlsSheet::ColumnRef(const QString& name, int col) {
    return QStringLiteral("【") + name + QStringLiteral("】（") + Xlsx::ColumnLetters(col) +
           QStringLiteral(" 列）");
}

QString NotANumberText(const QString& columnRef, const QString& text, int row) {
    return columnRef + QStringLiteral("的内容[") + text + QStringLiteral("]不是数值！\r\r") +
           XlsCheckRowText(row);
}

QString OutOfRangeText(const QString& columnRef, int low, int high, int row) {
    return columnRef + QStringLiteral("的数值超出范围[") + QString::number(low) +
           QStringLiteral("--") + QString::number(high) + QStringLiteral("]！\r\r") +
           XlsCheckRowText(row);
}

QString TooLongText(const QString& columnRef, int width, int row) {
    return columnRef + QStringLiteral("的内容超过 ") + QString::number(width) +
           QStringLiteral(" 个字符！\r\r") + XlsCheckRowText(row);
}

std::optional<int> ReadWholeCell(const QString& text, bool* outOfRange) {
    *outOfRange = false;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return 0;
    }
    constexpr int kNone = std::numeric_limits<int>::min();
    const int value = ReadWholeNumber(t, kNone);
    if (value == kNone) {
        return std::nullopt;
    }
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max()) {
        *outOfRange = true;
        return std::nullopt;
    }
    return value;
}
