#include "accountsets/chart/KjkmRow.h"

#include <QStringList>
#include <QVariantList>

#include "accountsets/chart/KjkmChart.h"
#include "accountsets/sets/NameCodes.h"
#include "core/base/MessageService.h"
#include "core/db/DbConnection.h"
#include "core/db/DbFailure.h"
#include "core/db/DbTransaction.h"
#include "core/db/MyDBUtils.h"

namespace {

const QString kDm = QStringLiteral("dm");

QString ChartDm(const DbRecord& r) {
    return r.AsString(kDm).trimmed();
}

QString FxName(int fx) {
    return fx == ToCode(Fx::Credit) ? QStringLiteral("贷方") : QStringLiteral("借方");
}

}  // namespace

DbRecord FindKjkmInChart(const DbQuery& chart, const QString& code) {
    for (int recNo = 1; recNo <= chart.RecordCount(); ++recNo) {
        const DbRecord r = chart.RecordAt(recNo);
        if (ChartDm(r) == code) {
            return r;
        }
    }
    return DbRecord();
}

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
    if (row.sx == ToCode(Kjsx::FixedAssetDepreciation) || row.sx == ToCode(Kjsx::FixedAssetCost)) {
        v.sxItem = KjkmControls::kFixedAssetItem;
        v.sx2Item = row.sx - ToCode(Kjsx::FixedAssetDepreciation);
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
    if (v.sxItem == KjkmControls::kFixedAssetItem && v.sx2Item < 0) {
        return refuse(QStringLiteral("对固定资产属性，还必须选择是[折旧]还是[原值]！"));
    }
    const bool creditCategory = v.lb == ToCode(KmLb::Liabilities) || v.lb == ToCode(KmLb::Equity) ||
                                v.lb == ToCode(KmLb::Income);
    const bool debitCategory = v.lb == ToCode(KmLb::Cost) || v.lb == ToCode(KmLb::Expenses);
    if ((creditCategory && v.fx == ToCode(Fx::Debit)) ||
        (debitCategory && v.fx == ToCode(Fx::Credit))) {
        return refuse(QStringLiteral(
            "负债、权益、收入类科目正常余额方向应为贷方，\r\r成本、费用　　　类科目正常余额方向应为借方。"));
    }
    if (GetKjdmLevelByRule(rule, v.dm) >= 2) {
        const DbRecord top = FindKjkmInChart(chart, GetUpperKjdm(rule, v.dm, 2));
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
