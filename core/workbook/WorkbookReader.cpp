#include "core/workbook/WorkbookReader.h"

#include <QFile>

#include "core/workbook/XlsxReader.h"

namespace Xlsx {

std::unique_ptr<WorkbookReader> OpenWorkbookReader(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QFile::exists(path)
                         ? QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString())
                         : QStringLiteral("文件“%1”不存在").arg(path);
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

QString WithoutFileName(const QString& error, const QString& path) {
    const QString head = QStringLiteral("“%1”：").arg(path);
    return error.startsWith(head) ? error.mid(head.size()) : error;
}

}  // namespace Xlsx
