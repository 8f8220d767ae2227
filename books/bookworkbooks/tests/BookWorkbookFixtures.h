#pragma once
// What the tests of the book workbooks share: requests of a known shape, and a workbook written
// by a book's writer and read back from its file.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "books/balances/JdyWorkbookRequest.h"
#include "books/multicolumn/Mx3WorkbookRequest.h"
#include "books/summaries/JdWorkbookRequest.h"
#include "books/toolkit/BookRowSource.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/XlsxFile.h"
#include "tests/support/TestFolders.h"

namespace BookWorkbookTest {

// Rows held in memory, as a ledger's query would give them.
class ListRows final : public BookRowSource {
public:
    explicit ListRows(std::vector<QStringList> rows) : rows_(std::move(rows)) {}
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    QString Cell(int dataRow, int col) const override {
        return dataRow >= 0 && dataRow < RowCount() ? rows_[static_cast<size_t>(dataRow)].value(col)
                                                    : QString();
    }

private:
    std::vector<QStringList> rows_;
};

// A balance-table row: 行号, 科目代码, 科目名称, 辅助科目, 方向, the amounts of grid columns 5 to
// 10 (年初, 借方月计, 贷方月计, 借方累计, 贷方累计, 月末) and their ☆ twins (11 to 16).
inline QStringList JdyRow(int no, const QString& code, const QString& name, const QString& item,
                          const QString& side, const QStringList& amounts,
                          const QStringList& quantities = {}) {
    QStringList row{QString::number(no), code, name, item, side};
    for (int k = 0; k < 6; ++k) {
        row << amounts.value(k);
    }
    for (int k = 0; k < 6; ++k) {
        row << quantities.value(k);
    }
    return row;
}

inline JdyWorkbookRequest JdyRequest(int format, const QList<QStringList>& rows) {
    JdyWorkbookRequest request;
    request.ztName = QStringLiteral("华东公司");
    request.dwmc = QStringLiteral("华东机械有限公司");
    request.year = QStringLiteral("2024");
    request.month = QStringLiteral("12");
    request.isFz = format >= 4;
    request.showSlWb = format >= 7;
    request.format.ok = true;
    request.format.format = format;
    request.format.title = QStringLiteral("借贷余一览表");
    request.rows = rows;
    return request;
}

// A multi-column ledger of `n` sub-accounts: heads and `rows` data rows (10 + 2n texts each).
inline Mx3WorkbookRequest Mx3Request(int n, std::vector<QStringList> rows, int direction = 2) {
    Mx3WorkbookRequest request;
    request.ztName = QStringLiteral("华东公司");
    request.dwmc = QStringLiteral("华东机械有限公司");
    request.title = QStringLiteral("多栏明细账");
    request.kmEntry = QStringLiteral("  1002          银行存款");
    request.direction = direction;
    request.colCount = n;
    request.heads =
        QStringList{"行号", "年", "月", "日", "凭证号", "附件数", "摘要", "借方", "贷方", "余额"};
    for (int k = 0; k < n; ++k) {
        request.columnNames << QStringLiteral("明细%1").arg(k + 1);
        request.heads << QStringLiteral("明细%1_j").arg(k + 1);
    }
    for (int k = 0; k < n; ++k) {
        request.heads << QStringLiteral("明细%1_D").arg(k + 1);
    }
    request.rows = std::make_shared<ListRows>(std::move(rows));
    return request;
}

// An account summary of the given data rows (10 texts each) under the grid's heads.
inline JdWorkbookRequest JdRequest(JdSummary::Level level, bool quantities,
                                   const std::vector<QStringList>& rows) {
    JdWorkbookRequest request;
    request.mode = JdWorkbookMode::Export;
    request.setChosen = true;
    request.ztEntry = QStringLiteral("华东公司");
    request.dwmc = QStringLiteral("华东机械有限公司");
    request.year = QStringLiteral("2024");
    request.month1 = QStringLiteral("1");
    request.month2 = QStringLiteral("12");
    request.pzCount = QStringLiteral("35");
    request.fjsCount = QStringLiteral("60");
    request.level = level;
    request.showQuantities = quantities;
    request.grid.colWidths = std::vector<int>(10, 80);
    request.grid.rows.push_back(JdSummary::Heads());
    for (const QStringList& row : rows) {
        request.grid.rows.push_back(row);
    }
    return request;
}

// Writes a workbook with `write` into the scratch folder and opens it again.
template <class Write>
std::unique_ptr<Xlsx::XlsxFile> WriteAndOpen(const TestSupport::ScratchDir& dir,
                                             const QString& name, Write write) {
    Xlsx::NewWorkbook book;
    write(book);
    const QString path = dir.Path(name);
    QString error;
    if (!book.Save(path, &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    auto file = std::make_unique<Xlsx::XlsxFile>();
    if (!file->Open(path, &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return file;
}

}  // namespace BookWorkbookTest
