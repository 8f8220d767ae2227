/*
 * Picks an account set's reports out of the report folder by the prefix of their names, orders
 * them for display and deletes one on request.
 */
#include "reports/output/ScBbCore.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/MessageService.h"
#include "reports/output/QtBBCore.h"
#include "reports/output/WorkbookFolder.h"

QString ScBbReportPrefix(int ztId) {
    return QStringLiteral("报表_帐套%1_").arg(ztId);
}

QStringList ScBbReportNames(const QString& reportDir, int ztId) {
    const QString prefix = ScBbReportPrefix(ztId);
    QStringList names;
    // FolderWorkbooks already sorts, so the filtered names stay in order.
    for (const QString& name : FolderWorkbooks(reportDir)) {
        if (name.startsWith(prefix, Qt::CaseInsensitive)) {
            names << name;
        }
    }
    return names;
}

QStringList ScBbShownOrder(const QStringList& ascending, bool descending) {
    QStringList shown = ascending;
    if (descending) {
        std::reverse(shown.begin(), shown.end());
    }
    return shown;
}

QString ScBbCountText(int count) {
    return QStringLiteral("(共有 %1 个，每个可能有多张报表)").arg(count);
}

bool ScBbDeleteReport(const QString& reportDir, const QString& name) {
    const QString path = QDir(reportDir).filePath(name);
    const QFileInfo info(path);
    // A report that is already gone counts as deleted; the link test also catches a link whose
    // target is missing, for which exists() is false.
    if (WorkbookHeldOpen(path) || ((info.exists() || info.isSymLink()) && !QFile::remove(path))) {
        ShowWarning(kDelFailedMsg);
        return false;
    }
    return true;
}
