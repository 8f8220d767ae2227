#include "vouchers/check/WholeVoucherCheck.h"

#include <memory>

#include <QStringList>

#include "core/db/DbQuery.h"
#include "core/db/DbRowReader.h"
#include "core/db/MyDBUtils.h"
#include "core/text/Rounding.h"

WholeVoucherCheck::WholeVoucherCheck(VoucherCheckState& state)
    : state_(state), env_(state.Env()), ctx_(state.Ctx()) {}

bool WholeVoucherCheck::EmptySummaries(QString* error) {
    if (!env_.SwitchOn(QStringLiteral("CheckQmjz_zy"))) {
        return true;
    }
    if (!state_.ReadPass(error)) {
        return false;
    }
    QStringList tags;
    if (!state_.FirstTenTags(
            state_.Pass().emptySummaries.all,
            [&](const Piece& piece) -> QString {
                return QStringLiteral("select year,month,pzh from pzGL where ") + piece.period +
                       state_.Pass().emptySummaries.LinesAmong() +
                       QStringLiteral(
                           " and ( (Trim(zy) = '') or (zy is NULL )) "
                           "order by year,month,pzh,ID");
            },
            &tags, error)) {
        return false;
    }
    for (const QString& tag : tags) {
        env_.Add(QStringLiteral("　△提示：摘要为空的凭证号: ") + tag);
    }
    if (!tags.isEmpty()) {
        env_.Blank();
        env_.Add(QStringLiteral("　　↑【上述最多显示前10条】"));
    }
    return true;
}

bool WholeVoucherCheck::Unbalanced(QString* error) {
    if (!state_.ReadPass(error)) {
        return false;
    }
    const QString sql = QStringLiteral("select * from JD_YM_Pzh_Not where ");
    const QVariantList params{QString::fromLatin1(kFirstSumCode), QString::fromLatin1(kLastSumCode),
                              QString::number(ctx_.PzJcYear)};
    const auto report = [this](const DbQuery& q) {
        if (ToCents(q.AsDouble(QStringLiteral("jfjeHJ"))) !=
            ToCents(q.AsDouble(QStringLiteral("dfjeHJ")))) {
            env_.Add(QStringLiteral("　▲错误：借贷不平的凭证号: ") + VoucherCheckState::Tag(q));
        }
    };
    std::unique_ptr<DbQuery> q;
    if (state_.Pass().unbalanced.all || state_.Pass().unbalanced.None()) {
        return state_.ForEachPiece(state_.Pass().unbalanced.all, [&](const Piece& piece) {
            if (!state_.Open(q, sql + piece.months + state_.Pass().unbalanced.AllOrNone(), params,
                             error)) {
                return false;
            }
            for (q->First(); !q->Eof(); q->Next()) {
                report(*q);
            }
            return true;
        });
    }
    // The vouchers named one by one, in their order: the search goes straight to each.
    const QString months = QStringLiteral("(( month >= %1) and ( month <= %2))")
                               .arg(ctx_.PzJcMonth1)
                               .arg(ctx_.PzJcMonth2);
    for (const auto& [month, pzh] : state_.Pass().unbalanced.vouchers) {
        if (!state_.Open(q, sql + months + QStringLiteral(" AND (month = ?) AND (pzh = ?)"),
                         params + QVariantList{month, pzh}, error)) {
            return false;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            report(*q);
        }
    }
    return true;
}

bool WholeVoucherCheck::SeveralOnBothSides(QString* error) {
    if (!state_.ReadPass(error)) {
        return false;
    }
    if (env_.SwitchOn(QStringLiteral("CheckMultiJD"))) {
        QStringList tags;
        if (!state_.FirstTenTags(
                state_.Pass().several.all,
                [&](const Piece& piece) -> QString {
                    return QStringLiteral("SELECT year, month, pzh FROM pzGL WHERE ") +
                           piece.period + state_.Pass().several.VouchersAmong() +
                           QStringLiteral(
                               " GROUP BY year, month, pzh HAVING count(DISTINCT CASE "
                               "WHEN jfJE <> 0 THEN kjdm END COLLATE NOCASE) > 1 AND "
                               "count(DISTINCT CASE WHEN dfJE <> 0 THEN kjdm END COLLATE "
                               "NOCASE) > 1 ORDER BY year, month, pzh");
                },
                &tags, error)) {
            return false;
        }
        if (!tags.isEmpty()) {
            env_.Blank();
            env_.Add(QStringLiteral("　△提示：多借多贷的凭证号（只显示前10个！）："));
            env_.Blank();
            for (const QString& tag : tags) {
                env_.Add(QStringLiteral("　　") + tag);
            }
            env_.Blank();
            env_.Add(QStringLiteral("　　注：如果需要由软件自动产生现金流量表,"));
            env_.Add(QStringLiteral("　　　　应尽量少用多借多贷，以使得报表更加准确。"));
            env_.Blank();
        }
    }
    env_.Step();
    return true;
}
