#include "accountsets/chart/KjkmEditCore.h"

#include <QStringList>
#include <QVariantList>

#include "accountsets/chart/KjkmChart.h"
#include "accountsets/chart/KjkmSxChange.h"
#include "accountsets/sets/NameCodes.h"
#include "core/base/MessageService.h"
#include "core/db/DbConnection.h"
#include "core/db/DbQuery.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"
#include "core/db/DbFailure.h"

namespace {

const QString kDm = QStringLiteral("dm");

QString ChartDm(const DbRecord& r) {
    return r.AsString(kDm).trimmed();
}

// The chart row of `code`, or an invalid record.
DbRecord FindInChart(const DbQuery& chart, const QString& code) {
    for (int recNo = 1; recNo <= chart.RecordCount(); ++recNo) {
        const DbRecord r = chart.RecordAt(recNo);
        if (ChartDm(r) == code) {
            return r;
        }
    }
    return DbRecord();
}

QString FxName(int fx) {
    return fx == 1 ? QStringLiteral("贷方") : QStringLiteral("借方");
}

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
        const DbRecord parentRow = FindInChart(*ctx.chart, parent);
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

QString KjkmUpdateFailedText(const QString& reason) {
    return kKjkmUpdateFailed + DbFailureReasonText(kKjkmUpdateFailed.trimmed(), reason);
}

bool RunKjkmTransaction(const QString& dbFile,
                        const std::function<bool(DbConnection& conn, QString* error)>& body) {
    DbConnection conn;
    if (!conn.Open(GetDbFullName(dbFile))) {
        ShowError(kKjkmNoConnection);
        return false;
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        ShowError(KjkmUpdateFailedText(tx.ErrorText()));
        return false;
    }
    QString error;
    if (!body(conn, &error)) {
        tx.Rollback();
        ShowError(KjkmUpdateFailedText(error));
        return false;
    }
    if (!tx.Commit()) {
        ShowError(KjkmUpdateFailedText(tx.ErrorText()));
        return false;
    }
    return true;
}

KjkmControls KjkmControlsOf(const KjkmOldRow& row) {
    KjkmControls v;
    v.dm = row.dm;
    v.mc = row.mc;
    v.bz = row.bz;
    v.lb = row.lb;
    v.fx = row.fx;
    v.hb = row.hb ? 0 : 1;
    if (row.sx == 13 || row.sx == 14) {
        v.sxItem = 8;
        v.sx2Item = row.sx - 13;
    } else {
        v.sxItem = row.sx;
    }
    return v;
}

QString KjkmLbName(int lb) {
    static const QStringList names = {QStringLiteral("资产"), QStringLiteral("负债"),
                                      QStringLiteral("权益"), QStringLiteral("收入"),
                                      QStringLiteral("成本"), QStringLiteral("费用")};
    return lb >= 0 && lb < names.size() ? names.at(lb) : QString();
}

bool CheckKjkmFields(const KjkmControls& v, const KjgsRule& rule, const DbQuery& chart) {
    auto refuse = [](const QString& text) {
        ShowWarning(text);
        return false;
    };
    if (v.dm.isEmpty()) {
        return refuse(QStringLiteral("代码不能为空！"));
    }
    if (v.mc.isEmpty()) {
        return refuse(QStringLiteral("名称不能为空！"));
    }
    if (v.lb < 0) {
        return refuse(QStringLiteral("科目类别必须确定！"));
    }
    if (v.fx < 0) {
        return refuse(QStringLiteral("科目方向必须确定！"));
    }
    if (v.hb < 0) {
        return refuse(QStringLiteral("必须确定是否货币科目！"));
    }
    if (v.sxItem < 0) {
        return refuse(QStringLiteral("科目属性必须确定！"));
    }
    if (v.sxItem == 8 && v.sx2Item < 0) {
        return refuse(QStringLiteral("对固定资产属性，还必须选择是[折旧]还是[原值]！"));
    }
    const bool creditCategory = v.lb == 1 || v.lb == 2 || v.lb == 3;
    const bool debitCategory = v.lb == 4 || v.lb == 5;
    if ((creditCategory && v.fx == 0) || (debitCategory && v.fx == 1)) {
        return refuse(
            QStringLiteral("负债、权益、收入类科目正常余额方向应为贷方，\r\r成本、费用　　　类科目"
                           "正常余额方向应为借方。"));
    }
    if (GetKjdmLevelByRule(rule, v.dm) >= 2) {
        const DbRecord top = FindInChart(chart, GetUpperKjdm(rule, v.dm, 2));
        if (top.IsValid()) {
            const int lb = top.AsInt(QStringLiteral("lb"));
            const int fx = top.AsInt(QStringLiteral("fx"));
            const bool hb = top.AsBool(QStringLiteral("hb"));
            if (lb != v.lb) {
                return refuse(QStringLiteral("所有明细科目，其[科目类别]必须与一级科目一致！\r\r"
                                             "该科目的一级科目的[科目类别]为：") +
                              KjkmLbName(lb));
            }
            if (fx != v.fx) {
                return refuse(QStringLiteral("所有明细科目，其[余额方向]必须与一级科目一致！\r\r"
                                             "该科目的一级科目的[余额方向]为：") +
                              FxName(fx));
            }
            if (hb != v.Hb()) {
                return refuse(QStringLiteral("所有明细科目，其[货币科目]必须与一级科目一致！\r\r"
                                             "该科目的一级科目：") +
                              (hb ? QStringLiteral("是") : QStringLiteral("不是")) +
                              QStringLiteral("货币科目"));
            }
        }
    }
    return true;
}

bool CheckKjdmByRuleShown(const KjgsRule& rule, const QString& code) {
    QString message;
    if (!CheckKjdmByRule(rule, code, &message)) {
        ShowWarning(message);
        return false;
    }
    return true;
}

bool WriteKjkmRow(DbConnection& conn, const KjgsRule& rule, const QString& oldDm,
                  const KjkmControls& v, QString* error) {
    const QVariantList values = {
        v.dm, v.mc, KjkmPyCode(v.mc), KjkmWbCode(v.mc), GetKjdmLevelByRule(rule, v.dm),
        v.lb, v.fx, v.Sx(),           v.Hb() ? 1 : 0,   v.bz};
    if (oldDm.isEmpty()) {
        return conn.Exec(QStringLiteral("INSERT INTO kjkmGL (dm, mc, py, wb, jc, lb, fx, sx, hb, "
                                        "bz, mj, dj) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0)"),
                         values, error);
    }
    if (!conn.Exec(QStringLiteral("UPDATE kjkmGL SET dm = ?, mc = ?, py = ?, wb = ?, jc = ?, "
                                  "lb = ?, fx = ?, sx = ?, hb = ?, bz = ? WHERE dm = ?"),
                   values + QVariantList{oldDm}, error)) {
        return false;
    }
    if (conn.ChangedRows() != 1) {
        *error = QStringLiteral("会计科目 %1 已不在科目表中").arg(oldDm);
        return false;
    }
    return true;
}

bool PushLbFxHbToChildren(DbConnection& conn, const KjgsRule& rule, const QString& code,
                          const KjkmControls& v, QString* error) {
    if (code.size() != rule.cumLen[1]) {
        return true;
    }
    QVariantList params = {v.lb, v.fx, v.Hb() ? 1 : 0, code};
    const QString range = KjdmBeginsWithSql(kDm, code, &params);
    return conn.Exec(
        QStringLiteral("UPDATE kjkmGL SET lb = ?, fx = ?, hb = ? WHERE dm <> ? AND ") + range,
        params, error);
}

bool RefreshKjkmMjInDb(DbConnection& conn, const QString& code, QString* error) {
    QVariantList params = {code};
    const QString range = KjdmBeginsWithSql(QStringLiteral("c.dm"), code, &params);
    params << code;
    return conn.Exec(QStringLiteral("UPDATE kjkmGL SET mj = CASE WHEN EXISTS (SELECT 1 FROM "
                                    "kjkmGL c WHERE c.dm <> ? AND ") +
                         range + QStringLiteral(") THEN 0 ELSE 1 END WHERE dm = ?"),
                     params, error);
}

void ReopenKjkmChart(KjkmEditContext& ctx, const QString& code) {
    if (ctx.chart == nullptr) {
        return;
    }
    if (ctx.chart->Requery()) {
        ctx.chart->Locate([&](const DbRecord& r) { return ChartDm(r) == code; });
    }
}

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
            ShowInformation(
                QStringLiteral("提示【不是错误】：\n\n对不是末级的科目设置属性，不会起作用， \n    "
                               "    [ 注：可以设置，"
                               "只是不起作用！]\n\n只有对末级的科目设置属性，才会起作用。"));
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
