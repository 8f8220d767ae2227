#pragma once
// MakeXlsImportSample: the sample workbook of one import in the reports folder, showing the
// columns the import expects, two filled rows, notes and explanations, and shown to the operator.
// Kinds: 11 auxiliary items, 12 fixed assets, 21 opening balances of a set starting in January,
// 22 of a set starting in another month, 31 vouchers.  Rows 1 to 15 of columns A to T of the
// first sheet are emptied and written anew at every call; everything else of the file (rows the
// operator added below, other sheets, formats) is kept.  The file is made when missing, and
// written through a temporary file in its folder, so a failure keeps the old file whole.

#include <QDate>
#include <QString>

// The file name of a kind ("导入格式（凭证）.xlsx"), empty for a kind that is none of the five.
QString XlsImportSampleFileName(int kind);

// Writes the sample of `kind` into `folder` (which ends with "/"), dated `today` (the fixed-asset
// sample's depreciation months).  The path written, or empty with the reason in `*error`.
QString WriteXlsImportSample(int kind, const QString& folder, const QDate& today, QString* error);

// MakeXlsImportSample: WriteXlsImportSample into ReportDir for today, then the workbook shown to
// the operator; "创建导入格式表失败！" with the reason when it cannot be written.
void MakeXlsImportSample(int kind);

// The message of a failed write.
inline const QString kSampleFailedText = QStringLiteral("创建导入格式表失败！");
