/*
 * Narrows a folder's workbooks to the operator's own and lists, describes, adds or deletes them.
 * One prefix test serves both ends: QtXlsNames drops reserved names from the list, and
 * QtXlsAddFile hands the same test to AddWorkbookToFolder, so a workbook that would not be listed
 * is refused instead of copied. Nothing is remembered here between calls: the list is read from
 * the folder again each time it is asked for.
 */
#include "reports/output/QtXlsCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/MessageService.h"
#include "core/workbook/XlsxFile.h"
#include "reports/output/QtBBCore.h"
#include "reports/output/WorkbookFolder.h"

bool QtXlsReservedName(const QString& name) {
    static const QStringList prefixes = {QStringLiteral("bbdy_"), QStringLiteral("报表_"),
                                         QStringLiteral("报表定义_"), QStringLiteral("快捷表_")};
    for (const QString& prefix : prefixes) {
        if (name.startsWith(prefix, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

QStringList QtXlsNames(const QString& otherDir) {
    QStringList names = FolderWorkbooks(otherDir);
    // Runs from the end, so a removal shifts just the names already tested.
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        if (QtXlsReservedName(names.at(i))) {
            names.removeAt(i);
        }
    }
    return names;
}

QStringList QtXlsMemoLines() {
    return {QString(), QStringLiteral("●本系统在这里提供一些常用的 Excel表格以供使用。"),
            QString(), QStringLiteral("●可以点击“加入新表”以便从别的地方加入一些有用的"),
            QString(), QStringLiteral("  Excel表到本系统中；但请注意："),
            QString(), QStringLiteral("  与系统默认表格名字有冲突的表，即使加入也无效。"),
            QString(), QStringLiteral("●也可以点击“删除所选表”以便删除不需要的表格。"),
            QString(), QStringLiteral("●还可以打开这里的表，修改至符合要求。"),
            QString(), QStringLiteral("●系统本身不使用这里所列的表格的任何数据。")};
}

QString QtXlsCountText(int count, bool changed) {
    return changed ? QStringLiteral("表格列表(共有 %1 张)").arg(count)
                   : QStringLiteral("现有表( 共 %1 张 )").arg(count);
}

QStringList QtXlsSheetLines(const QString& path) {
    Xlsx::XlsxFile book;
    QString why;
    if (!book.Open(path, &why)) {
        return {why};
    }
    QStringList lines = {QString(), QStringLiteral("该表格中共有如下几个工作表：")};
    for (const QString& sheet : book.SheetNames()) {
        lines << QString() << QStringLiteral("●") + sheet;
    }
    return lines;
}

QString QtXlsAddFile(const QString& chosenPath, const QString& otherDir) {
    return AddWorkbookToFolder(chosenPath, otherDir, QtXlsReservedName, kQtXlsConflictMsg);
}

bool QtXlsDeleteFile(const QString& otherDir, const QString& name) {
    const QString path = QDir(otherDir).filePath(name);
    const QFileInfo info(path);
    // A file that is already gone counts as deleted. The link test is needed because exists()
    // follows a link and is false for one whose target is missing.
    if (WorkbookHeldOpen(path) || ((info.exists() || info.isSymLink()) && !QFile::remove(path))) {
        ShowWarning(kDelFailedMsg);
        return false;
    }
    return true;
}
