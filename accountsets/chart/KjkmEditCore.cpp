#include "accountsets/chart/KjkmEditCore.h"

#include <QStringList>
#include <QVariantList>

#include "accountsets/chart/KjkmChart.h"
#include "accountsets/chart/KjkmSxChange.h"
#include "core/base/MessageService.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

namespace {

const QString kDm = QStringLiteral("dm");

bool Exec(DbConnection& conn, const QString& sql, const QVariantList& params, QString* error) {
    return conn.Exec(sql, params, error);
}

// RefreshKjkmMjTree in the database: every code of the first-level account of `code`.
bool RefreshKjkmMjTreeInDb(DbConnection& conn, const KjgsRule& rule, const QString& code,
                           QString* error) {
    QVariantList params;
    const QString range = KjdmBeginsWithSql(kDm, GetUpperKjdm(rule, code, 2), &params);
    std::unique_ptr<DbQuery> codes;
    if (!OpenQueryInConn(codes, conn, QStringLiteral("select dm from kjkmGL where ") + range,
                         params)) {
        *error = codes->ErrorText();
        return false;
    }
    for (codes->First(); !codes->Eof(); codes->Next()) {
        if (!RefreshKjkmMjInDb(conn, codes->AsString(kDm).trimmed(), error)) {
            return false;
        }
    }
    return true;
}

// The add itself: the parent's rows moved to the new account when `moveParentData`, the new
// row, and the leaf flags of the new code and its parent.
bool ApplyKjkmAdd(const KjkmEditContext& ctx, const KjkmControls& v, bool moveParentData) {
    const QString parent = GetUpperKjdm(ctx.rule, v.dm, 1);
    if (moveParentData) {
        const DbRecord parentRow = FindKjkmInChart(*ctx.chart, parent);
        if (parentRow.IsValid() && parentRow.AsInt(QStringLiteral("sx")) != v.Sx()) {
            ShowWarning(QStringLiteral("要增加的那个代码的核算属性一定要与其上级保持一致！"));
            return false;
        }
    }
    return RunKjkmTransaction(ctx.dbFile, [&](DbConnection& conn, QString* error) {
        if (moveParentData) {
            for (const QString& table : {QStringLiteral("yeGL"), QStringLiteral("pzGL")}) {
                if (!Exec(conn,
                          QStringLiteral("UPDATE ") + table +
                              QStringLiteral(" SET kjdm = ? WHERE kjdm = ?"),
                          {v.dm, parent}, error)) {
                    return false;
                }
            }
        }
        return WriteKjkmRow(conn, ctx.rule, QString(), v, error) &&
               RefreshKjkmMjInDb(conn, v.dm, error) &&
               (parent == v.dm || RefreshKjkmMjInDb(conn, parent, error));
    });
}

}  // namespace

bool SaveKjkmAdd(KjkmEditContext& ctx, const KjkmControls& v, const KjkmEditHooks& hooks) {
    if (!CheckKjkmFields(v, ctx.rule, *ctx.chart) || !CheckKjdmByRuleShown(ctx.rule, v.dm)) {
        return false;
    }
    if (KjdmExistsInChart(*ctx.chart, ctx.rule, v.dm, 0)) {
        ShowWarning(QStringLiteral("非法：该代码已经存在，不能增加！"));
        return false;
    }
    const bool below = GetKjdmLevelByRule(ctx.rule, v.dm) >= 2;
    if (below && !KjdmExistsInChart(*ctx.chart, ctx.rule, v.dm, 1)) {
        ShowWarning(QStringLiteral("非法：该代码的上级不存在，不能增加！"));
        return false;
    }
    if (below && KjdmUsed(ctx.dbFile, ctx.rule, v.dm, 1)) {
        // The parent carries data: the move window asks, and the move, the new row and the leaf
        // flags are written together.
        const int result =
            hooks.moveWindow ? hooks.moveWindow([&] { return ApplyKjkmAdd(ctx, v, true); }) : 0;
        if (result != 2) {
            ShowInformation(QStringLiteral("没有修改！"));
            return false;
        }
    } else if (!ApplyKjkmAdd(ctx, v, false)) {
        return false;
    }
    ReopenKjkmChart(ctx, v.dm);
    if (hooks.showChangeHint) {
        hooks.showChangeHint();
    }
    ShowInformation(QStringLiteral("增加成功！"));
    return true;
}

bool SaveKjkmModify(KjkmEditContext& ctx, const KjkmOldRow& old, const KjkmControls& v,
                    const KjkmEditHooks& hooks) {
    const int newSx = v.Sx();
    if (v.dm == old.dm && v.mc == old.mc && v.lb == old.lb && v.fx == old.fx && v.Hb() == old.hb &&
        newSx == old.sx && v.bz == old.bz) {
        ShowInformation(QStringLiteral("未做任何修改！"));
        return false;
    }
    if (v.dm != old.dm && v.dm.startsWith(old.dm)) {
        ShowWarning(QStringLiteral("不允许将上级直接变成下级！"));
        return false;
    }
    if (v.dm == old.dm) {
        if (newSx > 0 && !old.mj) {
            ShowInformation(QStringLiteral(
                "提示【不是错误】：\n\n对不是末级的科目设置属性，不会起作用， \n    "
                "    [ 注：可以设置，只是不起作用！]\n\n只有对末级的科目设置属性，才会起作用。"));
        }
        if (newSx != old.sx) {
            return ChangeKjkmSx(ctx, old, v, hooks);
        }
        if (!CheckKjkmFields(v, ctx.rule, *ctx.chart)) {
            return false;
        }
        if (!RunKjkmTransaction(ctx.dbFile, [&](DbConnection& conn, QString* error) {
                return WriteKjkmRow(conn, ctx.rule, old.dm, v, error) &&
                       PushLbFxHbToChildren(conn, ctx.rule, v.dm, v, error);
            })) {
            return false;
        }
        ReopenKjkmChart(ctx, v.dm);
        ShowInformation(QStringLiteral("修改成功！"));
        return true;
    }

    // A new code: the old account and its subtree give way to one new account.
    const QString oldName = old.dm + QStringLiteral(" ") + old.mc + QStringLiteral("\n\n");
    const QString question =
        old.mj
            ? QString(oldName + QStringLiteral("这个代码被修改，意味着：该代码将被删除，确认吗？"))
            : QString(oldName + QStringLiteral("这个代码有下级科目，它被修改，意味着：") +
                      QStringLiteral("\n") + QStringLiteral("该代码及其下级都将被删除，确认吗？"));
    if (!AskYesNo(question)) {
        return false;
    }
    if (KjdmUsed(ctx.dbFile, ctx.rule, old.dm, -2)) {
        ShowWarning(oldName + QStringLiteral("非法：该代码或其下级已经使用过，不能修改！"));
        return false;
    }
    if (!CheckKjkmFields(v, ctx.rule, *ctx.chart) || !CheckKjdmByRuleShown(ctx.rule, v.dm)) {
        return false;
    }
    const QString newName = v.dm + QStringLiteral(" ") + v.mc + QStringLiteral("\n\n");
    if (KjdmExistsInChart(*ctx.chart, ctx.rule, v.dm, 0)) {
        ShowWarning(newName + QStringLiteral("非法：修改后的这个代码已经存在，不能增加！"));
        return false;
    }
    const bool below = GetKjdmLevelByRule(ctx.rule, v.dm) >= 2;
    if (below && !KjdmExistsInChart(*ctx.chart, ctx.rule, v.dm, 1)) {
        ShowWarning(newName + QStringLiteral("非法：修改后的这个代码的上级不存在，不能增加！"));
        return false;
    }
    if (below && KjdmUsed(ctx.dbFile, ctx.rule, v.dm, 1)) {
        ShowWarning(QStringLiteral("非法：修改后的这个代码的上级已经使用，不能增加下级了！"));
        return false;
    }
    if (!RunKjkmTransaction(ctx.dbFile, [&](DbConnection& conn, QString* error) {
            QVariantList params;
            const QString range = KjdmBeginsWithSql(kDm, old.dm, &params);
            return conn.Exec(QStringLiteral("DELETE FROM kjkmGL WHERE ") + range, params, error) &&
                   WriteKjkmRow(conn, ctx.rule, QString(), v, error) &&
                   PushLbFxHbToChildren(conn, ctx.rule, v.dm, v, error) &&
                   RefreshKjkmMjTreeInDb(conn, ctx.rule, old.dm, error) &&
                   RefreshKjkmMjTreeInDb(conn, ctx.rule, v.dm, error);
        })) {
        return false;
    }
    ReopenKjkmChart(ctx, v.dm);
    if (hooks.showChangeHint) {
        hooks.showChangeHint();
    }
    ShowInformation(QStringLiteral("修改成功！"));
    return true;
}
