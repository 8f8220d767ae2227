/*
 * Builds the text of the account-set status view from a row already read and two existence answers
 * passed in, so nothing here opens a database or looks at the disk.
 */
#include "accountsets/sets/ZtStatusCore.h"

#include "accountsets/sets/ZtAddCore.h"

QString ZtStatusBookPath(const QString& sysDataDir, const QString& id) {
    // An ID that is not a number converts to 0 and still yields a path. The folder is put in front
    // as it stands, so it must bring its own "/".
    return sysDataDir + ZtReportBookName(id.toLongLong());
}

QStringList ZtStatusLines(const ZtStatusRow& row, const QString& sysDataDir, bool dbExists,
                          bool bookExists) {
    const QString origin = row.eMail.trimmed();
    // The eMail column holds the origin as "ZD=" plus the list entry. mid(3, 50) skips those three
    // characters and keeps at most 50: "ZD=12 abc" shows 【12 abc】.
    const QString system =
        origin.startsWith(QStringLiteral("ZD="))
            ? QStringLiteral("所用制度：【") + origin.mid(3, 50) + QStringLiteral("】")
            : QStringLiteral("所用制度：【未知】");
    // Conditions swap a line's text but do not drop the line, so each line keeps its position for
    // every row; the empty strings are spacer lines.
    return {
        QStringLiteral("账套名称：") + row.mc,
        QStringLiteral("编码规则：") + row.kjgs,
        QStringLiteral("启用年月：") + row.beginYear + QStringLiteral("年") + row.beginMonth +
            QStringLiteral("月"),
        QStringLiteral("记账年月：") + row.jzYear + QStringLiteral("年") + row.jzMonth +
            QStringLiteral("月"),
        system,
        QStringLiteral("数据库名：") + sysDataDir + row.dbname,
        dbExists ? QStringLiteral("         ( 该文件存在 )")
                 : QStringLiteral("         ( 该文件不存在 )"),
        QStringLiteral("         ( ver：bbMode=") + row.bbMode + QStringLiteral(" )"),
        row.pause ? QStringLiteral("账套状态：暂停") : QStringLiteral("账套状态：有效"),
        QString(),
        QStringLiteral("单位主管：") + row.dwzg,
        QStringLiteral("会计主管：") + row.dwkj,
        QStringLiteral("审核  人：") + row.dwsh,
        QStringLiteral("记账  人：") + row.dwjz,
        QString(),
        QStringLiteral("单位名称：") + row.dwmc,
        QStringLiteral("地    址：") + row.address,
        QStringLiteral("邮    编：") + row.post,
        QStringLiteral("电    话：") + row.tel,
        QStringLiteral("传    真：") + row.fax,
        QStringLiteral("开户  行：") + row.bankDetail,
        QStringLiteral("账    号：") + row.bankNumber,
        QStringLiteral("备    注：") + row.bz,
        QString(),
        QStringLiteral("报表定义：") + ZtStatusBookPath(sysDataDir, row.id),
        bookExists ? QStringLiteral("          ( 该文件存在 )")
                   : QStringLiteral("          ( 该文件不存在 )"),
    };
}
