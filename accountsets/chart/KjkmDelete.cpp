#include "accountsets/chart/KjkmDelete.h"

#include <QStringList>
#include <QVariantList>

#include "accountsets/chart/KjkmChart.h"
#include "accountsets/chart/KjkmRow.h"
#include "core/base/MessageService.h"
#include "core/db/DbConnection.h"
#include "core/db/MyDBUtils.h"

namespace {

const QStringList kUsedLines = {
    QStringLiteral("注意：[日常业务－－凭证输入]中该科目有凭证、或者"),
    QStringLiteral("　　　[基础设置－－初始余额输入]中该科目有数据，"),
    QStringLiteral("　　　均表示使用过！"),
    QString(),
    QStringLiteral("完成以下工作才能删除该科目[即：让它恢复到未使用状态]"),
    QStringLiteral("　　　在[凭证输入]中有该科目的凭证改为别的科目、"),
    QStringLiteral("　　　在[初始余额输入]中把该科目数据输入0并保存。"),
};

}  // namespace

QString KjkmUsedNoDeleteText() {
    QStringList lines = {QStringLiteral("非法：该代码或其下级已经使用过，不能删除！"), QString()};
    lines << kUsedLines << QString()
          << QStringLiteral("如果以前运行了第12月份的期末处理，则该代码已进入下年度了，")
          << QStringLiteral("　　　那么在完成上述步骤后，应再运行第12月份的期末处理，")
          << QStringLiteral("　　　才能清除掉该代码的下年度数据！");
    return lines.join(QLatin1Char('\r'));
}

bool KjdmIsOnlyChild(const QString& dbFile, const KjgsRule& rule, const QString& code) {
    if (code.size() == rule.cumLen[1] || GetKjdmLevelByRule(rule, code) < 2) {
        return false;
    }
    QVariantList params;
    const QString range =
        KjdmBeginsWithSql(QStringLiteral("dm"), GetUpperKjdm(rule, code, 1), &params);
    QString error;
    const int rows = GetSqlRecordCount(
        dbFile, QStringLiteral("select dm from kjkmGL where ") + range, params, &error);
    return error.isEmpty() && rows <= 2;
}

bool DeleteKjkm(const QString& dbFile, const KjgsRule& rule, const QString& code,
                const QString& name, bool leaf) {
    if (!AskYesNo(code + QStringLiteral(" ") + name + QStringLiteral("\n\n") +
                  (leaf ? QStringLiteral("确实要删除该科目吗？")
                        : QStringLiteral("删除上级科目，其下级也将被一并删除，确认吗？")))) {
        return false;
    }
    QString error;
    const bool used = KjdmUsed(dbFile, rule, code, -2, &error);
    if (!error.isEmpty()) {
        ShowError(KjkmUpdateFailedText(error));
        return false;
    }
    const bool moveToParent = used && KjdmIsOnlyChild(dbFile, rule, code);
    if (used && !moveToParent) {
        ShowWarning(KjkmUsedNoDeleteText());
        return false;
    }
    const QString parent = GetUpperKjdm(rule, code, 1);
    return RunKjkmTransaction(dbFile, [&](DbConnection& conn, QString* failure) {
        if (moveToParent) {
            // The balances and voucher lines of the only child belong to its parent again.
            for (const QString& table : {QStringLiteral("yeGL"), QStringLiteral("pzGL")}) {
                if (!conn.Exec(QStringLiteral("UPDATE ") + table +
                                   QStringLiteral(" SET kjdm = ? WHERE kjdm = ?"),
                               {parent, code}, failure)) {
                    return false;
                }
            }
        }
        QVariantList params;
        const QString range = KjdmBeginsWithSql(QStringLiteral("dm"), code, &params);
        return conn.Exec(QStringLiteral("DELETE FROM kjkmGL WHERE ") + range, params, failure) &&
               (parent == code || RefreshKjkmMjInDb(conn, parent, failure));
    });
}

bool DeleteFzkm(const QString& dbFile, qint64 id, const QString& name) {
    if (!AskYesNo(name + QStringLiteral("\n\n") + QStringLiteral("确实要删除该辅助科目吗？"))) {
        return false;
    }
    QString error;
    const bool used =
        GetSqlRecordCount(dbFile,
                          QStringLiteral("select 1 where exists (select 1 from pzGL where fzdm1 "
                                         "= ?) or exists (select 1 from yeGL where fzdm1 = ?)"),
                          {id, id}, &error) > 0;
    if (!error.isEmpty()) {
        ShowError(KjkmUpdateFailedText(error));
        return false;
    }
    if (used) {
        QStringList lines = {QStringLiteral("非法：该辅助科目已经使用过，不能删除！"), QString()};
        lines << kUsedLines;
        ShowWarning(lines.join(QLatin1Char('\r')));
        return false;
    }
    if (!ExecSql(dbFile, QStringLiteral("DELETE FROM fzkmGL WHERE ID = ?"), {id}, &error)) {
        ShowError(KjkmUpdateFailedText(error));
        return false;
    }
    return true;
}
