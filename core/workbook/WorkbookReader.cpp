/*
 * Words the refusals of a workbook and picks the reader for one by its first bytes. The factories
 * fill the parts of a WorkbookError; Detail joins sheet, cell and reason, and Text and ImportText
 * put the file's name around that. OpenWorkbookReader passes the path through OpenWorkbookFile,
 * then hands the same open QFile to XlsxReader or XlsFile, whose refusal goes back to the caller
 * as it stands.
 */
#include "core/workbook/WorkbookReader.h"

#include <QFile>
#include <QFileInfo>

#include "core/workbook/XlsxReader.h"

namespace Xlsx {

// The narrowest place set decides the wording. With a cell, “已损坏” is added here, so `reason` must
// not bring it; with a sheet alone, `reason` follows the name directly and must carry its own
// verb.
QString WorkbookError::Detail() const {
    if (!cell.isEmpty()) {
        // One arg call with all three texts fills the places in a single pass, so a “%2” inside a
        // sheet's name stays as it is.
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

QString WorkbookError::ImportText(const QString& nothingDone) const {
    switch (kind) {
        case Kind::Missing:
            return QStringLiteral("该 Excel 文件：") + file + QStringLiteral("不存在，无法接收！");
        case Kind::NotExcelName:
            return file + QStringLiteral("不是 Excel 文件，无法接收！");
        case Kind::Refused:
            break;
    }
    return QStringLiteral("无法读取该 Excel 文件：") + file + QStringLiteral("\r\r") + Detail() +
           QStringLiteral("\r\r") + nothingDone;
}

WorkbookError WorkbookError::Missing(const QString& file) {
    return {file, {}, {}, QStringLiteral("文件不存在"), Kind::Missing};
}

WorkbookError WorkbookError::NotExcelName(const QString& file) {
    return {file, {}, {}, QStringLiteral("不是 Excel 文件"), Kind::NotExcelName};
}

// The name outranks the content: “A.XLSX” is called no .xlsx whatever `package` says, and only a
// name with neither ending falls back on it.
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

WorkbookError WorkbookError::SheetUnreadable(const QString& file, const QString& sheet,
                                             const QString& why) {
    return {file,
            sheet,
            {},
            why.isEmpty() ? QStringLiteral("无法读取") : QStringLiteral("无法读取：") + why};
}

WorkbookError WorkbookError::SheetDamaged(const QString& file, const QString& sheet,
                                          const QString& what) {
    return {file, sheet, {}, QStringLiteral("已损坏：") + what};
}

WorkbookError WorkbookError::PartUnreadable(const QString& file, const QString& what,
                                            const QString& why) {
    return {
        file,
        {},
        {},
        what + (why.isEmpty() ? QStringLiteral("无法读取") : QStringLiteral("无法读取：") + why)};
}

// `sheet` wins when both are given.
WorkbookError WorkbookError::BeyondBudget(const QString& file, const QString& sheet,
                                          const QString& part) {
    if (!sheet.isEmpty()) {
        return SheetUnreadable(file, sheet, ImportBudget::Exceeded());
    }
    if (!part.isEmpty()) {
        return PartUnreadable(file, part, ImportBudget::Exceeded());
    }
    return {file, {}, {}, ImportBudget::Exceeded()};
}

WorkbookError OpenWorkbookFile(QFile& file) {
    const QString path = file.fileName();
    const QFileInfo info(path);
    // Asked first, because a missing path also fails isFile and would be told as “不是文件”.
    if (!info.exists()) {
        return WorkbookError::Missing(path);
    }
    if (info.isDir()) {
        return {path, {}, {}, QStringLiteral("是文件夹，不是文件")};
    }
    if (!info.isFile()) {
        return {path, {}, {}, QStringLiteral("不是文件")};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return {path, {}, {}, QStringLiteral("无法打开文件：%1").arg(file.errorString())};
    }
    // An empty error is success, and `file` is left open for the reader.
    return {};
}

std::unique_ptr<WorkbookReader> OpenWorkbookReader(const QString& path, WorkbookError* error) {
    std::unique_ptr<WorkbookReader> opened;
    QFile file(path);
    WorkbookError failure = OpenWorkbookFile(file);
    if (failure.IsEmpty()) {
        // This moves the position on by up to 8 bytes, so a reader must go back to the start
        // itself, as XlsFile::Open does with seek(0).
        const QByteArray magic = file.read(8);
        if (magic.startsWith("PK")) {
            auto reader = std::make_unique<XlsxReader>();
            if (reader->Open(file, &failure)) {
                opened = std::move(reader);
            }
        } else {
            auto reader = std::make_unique<XlsFile>();
            if (reader->Open(file, &failure)) {
                opened = std::move(reader);
            }
        }
    }
    // `*error` is written on failure only; after a success it keeps what it held.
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
