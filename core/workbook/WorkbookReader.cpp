#include "core/workbook/WorkbookReader.h"

#include <algorithm>

#include <freexl.h>

#include <QFile>

#include "core/workbook/CellNumber.h"
#include "core/workbook/XlsFormulas.h"
#include "core/workbook/XlsxReader.h"

namespace Xlsx {

namespace {

struct FreeXlHandle {
    const void* handle = nullptr;
    ~FreeXlHandle() {
        if (handle) {
            freexl_close(handle);
        }
    }
};

}  // namespace

std::unique_ptr<WorkbookReader> OpenWorkbookReader(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString());
        }
        return nullptr;
    }
    const QByteArray magic = file.read(8);
    file.close();
    if (magic.startsWith("PK")) {
        auto reader = std::make_unique<XlsxReader>();
        if (!reader->Open(path, error)) {
            return nullptr;
        }
        return reader;
    }
    auto reader = std::make_unique<XlsFile>();
    if (!reader->Open(path, error)) {
        return nullptr;
    }
    return reader;
}

bool XlsFile::Open(const QString& path, QString* error) {
    names_.clear();
    sheets_.clear();
    const QString notWorkbook = QStringLiteral("文件“%1”不是 Excel 工作簿（.xls）").arg(path);
    auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        names_.clear();
        sheets_.clear();
        return false;
    };
    if (!QFile::exists(path)) {
        return fail(QStringLiteral("文件“%1”不存在").arg(path));
    }
    FreeXlHandle xls;
    if (freexl_open(QFile::encodeName(path).constData(), &xls.handle) != FREEXL_OK) {
        return fail(notWorkbook);
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        return fail(QStringLiteral("工作簿“%1”设有密码，无法读取").arg(path));
    }
    unsigned int count = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
        return fail(notWorkbook);
    }
    for (unsigned int s = 0; s < count; ++s) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.handle, s, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(xls.handle, s) != FREEXL_OK) {
            return fail(notWorkbook);
        }
        names_ << QString::fromUtf8(name ? name : "");
        Sheet sheet;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(xls.handle, &rows, &cols) != FREEXL_OK) {
            return fail(notWorkbook);
        }
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK) {
                    continue;
                }
                QString text;
                switch (value.type) {
                case FREEXL_CELL_INT: text = QString::number(value.value.int_value); break;
                case FREEXL_CELL_DOUBLE: text = FormatGeneralNumber(value.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(value.value.text_value ? value.value.text_value : "");
                    break;
                default: continue;
                }
                if (sheet.rows.size() <= r) {
                    sheet.rows.resize(r + 1);
                }
                auto& row = sheet.rows[r];
                if (row.size() <= c) {
                    row.resize(static_cast<size_t>(c) + 1);
                }
                row[c] = text;
                const int rr = static_cast<int>(r) + 1;
                const int cc = c + 1;
                if (sheet.used.IsEmpty()) {
                    sheet.used = {rr, cc, rr, cc};
                } else {
                    sheet.used.firstCol = std::min(sheet.used.firstCol, cc);
                    sheet.used.lastCol = std::max(sheet.used.lastCol, cc);
                    sheet.used.lastRow = rr;
                }
            }
        }
        sheets_.push_back(std::move(sheet));
    }
    // the formula cells, which FreeXL leaves out, with the results the file holds
    const auto formulas = ReadXlsFormulaResults(path);
    for (size_t s = 0; s < sheets_.size(); ++s) {
        const auto found = formulas.find(names_.at(static_cast<qsizetype>(s)));
        if (found == formulas.end()) {
            continue;
        }
        Sheet& sheet = sheets_[s];
        for (const XlsFormulaResult& cell : found->second) {
            if (sheet.rows.size() < static_cast<size_t>(cell.row)) {
                sheet.rows.resize(static_cast<size_t>(cell.row));
            }
            auto& row = sheet.rows[static_cast<size_t>(cell.row - 1)];
            if (row.size() < static_cast<size_t>(cell.col)) {
                row.resize(static_cast<size_t>(cell.col));
            }
            row[static_cast<size_t>(cell.col - 1)] = cell.text;
            if (sheet.used.IsEmpty()) {
                sheet.used = {cell.row, cell.col, cell.row, cell.col};
            } else {
                sheet.used.firstRow = std::min(sheet.used.firstRow, cell.row);
                sheet.used.lastRow = std::max(sheet.used.lastRow, cell.row);
                sheet.used.firstCol = std::min(sheet.used.firstCol, cell.col);
                sheet.used.lastCol = std::max(sheet.used.lastCol, cell.col);
            }
        }
    }
    return true;
}

CellRange XlsFile::UsedRange(int sheet) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size())) {
        return {};
    }
    return sheets_[static_cast<size_t>(sheet)].used;
}

QString XlsFile::CellText(int sheet, int row, int col) const {
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size()) || row < 1 || col < 1) {
        return {};
    }
    const auto& rows = sheets_[static_cast<size_t>(sheet)].rows;
    if (static_cast<size_t>(row) > rows.size()) {
        return {};
    }
    const auto& cells = rows[static_cast<size_t>(row - 1)];
    return static_cast<size_t>(col) > cells.size() ? QString() : cells[static_cast<size_t>(col - 1)];
}

}  // namespace Xlsx
