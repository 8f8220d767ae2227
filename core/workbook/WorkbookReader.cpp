#include "core/workbook/WorkbookReader.h"

#include <QFile>

#include "core/workbook/XlsxReader.h"

namespace Xlsx {

QString WorkbookError::Detail() const {
    if (!cell.isEmpty()) {
        return QStringLiteral("工作表“%1”已损坏：单元格“%2”%3").arg(sheet, cell, reason);
    }
    if (!sheet.isEmpty()) {
        return QStringLiteral("工作表“%1”%2").arg(sheet, reason);
    }
    return reason;
}

QString WorkbookError::Text() const {
    return QStringLiteral("“%1”：%2").arg(file, Detail());
}

WorkbookError WorkbookError::NotWorkbook(const QString& file, bool package) {
    const QString lower = file.toLower();
    const bool xlsx = lower.endsWith(QStringLiteral(".xlsx"))  ? true
                      : lower.endsWith(QStringLiteral(".xls")) ? false
                                                               : package;
    return {file,
            {},
            {},
            xlsx ? QStringLiteral("不是 Excel 工作簿（.xlsx）")
                 : QStringLiteral("不是 Excel 工作簿（.xls）")};
}

std::unique_ptr<WorkbookReader> OpenWorkbookReader(const QString& path, WorkbookError* error) {
    WorkbookError failure{path, {}, {}, {}};
    std::unique_ptr<WorkbookReader> opened;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure.reason = QFile::exists(path)
                             ? QStringLiteral("无法打开文件：%1").arg(file.errorString())
                             : QStringLiteral("文件不存在");
    } else {
        const QByteArray magic = file.read(8);
        file.close();
        if (magic.startsWith("PK")) {
            auto reader = std::make_unique<XlsxReader>();
            if (reader->Open(path, &failure)) {
                opened = std::move(reader);
            }
        } else {
            auto reader = std::make_unique<XlsFile>();
            if (reader->Open(path, &failure)) {
                opened = std::move(reader);
            }
        }
    }
    if (!opened && error) {
        *error = failure;
    }
    return opened;
}

std::unique_ptr<WorkbookReader> OpenWorkbookReader(const QString& path, QString* error) {
    WorkbookError failure;
    std::unique_ptr<WorkbookReader> opened = OpenWorkbookReader(path, &failure);
    if (!opened && error) {
        *error = failure.Text();
    }
    return opened;
}

}  // namespace Xlsx
