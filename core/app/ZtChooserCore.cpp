#include "core/app/ZtChooserCore.h"

#include <QFileInfo>

#include "core/base/MessageService.h"
#include "core/db/MyDBUtils.h"

QString ZtListSql(bool includePaused) {
    return includePaused
               ? QStringLiteral("select * from ztGL where (not IsSelect) order by xh,id")
               : QStringLiteral(
                     "select * from ztGL where (not IsSelect) and (not pause) order by xh,id");
}

QString NoAccountSetText(bool includePaused) {
    if (includePaused) {
        return QStringLiteral("系统中没有帐套！\n\n请在[帐套管理]-[创建帐套]中增加！");
    }
    return QStringLiteral(
        "系统中没有帐套  或 \n\n帐套被暂停而无法更改其中的数据！\n\n"
        "注：可在[帐套管理]-[创建帐套]中增加帐套；\n"
        "　　可在[帐套管理]-[删除或暂停帐套]中恢复被暂停的帐套。");
}

bool ZtDbExists(const QString& dbFile, bool showMsg) {
    if (QFileInfo(GetDbFullName(dbFile)).isFile()) {
        return true;
    }
    if (showMsg) {
        ShowInformation(QStringLiteral("账套所对应的数据库不存在!"));
    }
    return false;
}
