/*
 * Gives the stages of the voucher check their common reads and report texts. Statements open on
 * the one connection, a period is walked piece after piece through the environment, and the read
 * that narrows the lines is made at the first request and then kept. A stage calls ReadPass and
 * sees it succeed before it uses Pass(), because the narrowings are filled in there.
 */
#include "vouchers/check/VoucherCheckState.h"

#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

// period_ and linePeriod_ are built from ctx_, so ctx_ must stay declared before them: members are
// initialised in the order of the class, not of this list.
VoucherCheckState::VoucherCheckState(PzJcCheckEnv& env, DbConnection& conn, bool narrow)
    : env_(env),
      conn_(conn),
      ctx_(env.Ctx()),
      period_(ctx_.PzJcWhereYM),
      linePeriod_(QStringLiteral("((b.year = %1) AND (b.month >= %2) AND (b.month <= %3))")
                      .arg(ctx_.PzJcYear)
                      .arg(ctx_.PzJcMonth1)
                      .arg(ctx_.PzJcMonth2)),
      narrow_(narrow) {}

bool VoucherCheckState::Open(std::unique_ptr<DbQuery>& q, const QString& sql,
                             const QVariantList& params, QString* error) {
    return OpenQueryInConn(q, conn_, sql, params) || PzJcFail(error, q->ErrorText());
}

bool VoucherCheckState::ForEachPiece(bool all, const std::function<bool(const Piece&)>& read) {
    return env_.ForEachPiece(all, read);
}

bool VoucherCheckState::FirstTenTags(bool all, const std::function<QString(const Piece&)>& select,
                                     QStringList* tags, QString* error) {
    return ForEachPiece(all, [&](const Piece& piece) {
        // True although nothing is read: false stands for a failed read in these callbacks.
        if (tags->size() >= 10) {
            return true;
        }
        std::unique_ptr<DbQuery> q;
        // Asks only for the tags still wanted: with 7 gathered the next piece gets LIMIT 3.
        if (!Open(q, select(piece) + QStringLiteral(" LIMIT %1").arg(10 - tags->size()), {},
                  error)) {
            return false;
        }
        for (q->First(); !q->Eof(); q->Next()) {
            *tags << Tag(*q);
        }
        return true;
    });
}

bool VoucherCheckState::ReadPass(QString* error) {
    if (passRead_) {
        return true;
    }
    if (narrow_) {
        if (!pass_.Read(
                conn_, ctx_, linePeriod_, env_.PieceTime(), [this] { env_.Yield(); }, error)) {
            return false;
        }
    } else {
        for (LineNarrowing* n :
             {&pass_.illegal, &pass_.suspects, &pass_.repairs, &pass_.emptySummaries,
              &pass_.unbalanced, &pass_.several, &pass_.strayQuantities, &pass_.prices}) {
            n->All();
        }
    }
    // Set only after success, so that a failed read is not taken for a finished one.
    passRead_ = true;
    return true;
}

void VoucherCheckState::ListingHead(qsizetype rows, const QString& what, const QString& caption) {
    env_.Blank();
    env_.Add(QStringLiteral("　▲错误：") + what +
             (rows == 20 ? QStringLiteral("的前20个记录：") : QStringLiteral("的记录：")));
    env_.Blank();
    env_.Add(caption);
}

void VoucherCheckState::BalanceRemedy() {
    env_.Blank();
    if (ctx_.PzJcYear == ctx_.PzJcBeginYear) {
        env_.Add(QStringLiteral("　请在[基础设置-初始余额设置]中做[全面检测]检查。"));
    } else {
        env_.Add(QStringLiteral("　问题出在上个年度，应对上年凭证做此项检查，并根据提示修改，"));
        env_.Add(QStringLiteral("　然后重做上年12月份的期末处理。"));
    }
    env_.Blank();
}

QString VoucherCheckState::Tag(const DbQuery& q) {
    return q.AsString(QStringLiteral("year")) + QStringLiteral(".") +
           q.AsString(QStringLiteral("month")) + QStringLiteral(" #") +
           q.AsString(QStringLiteral("pzh"));
}

// The values stay variants, so that a key holding a NULL can still be bound to the IS comparisons
// of the repairs.
QVariantList VoucherCheckState::VoucherKey(const DbQuery& q) {
    return {q.Value(QStringLiteral("year")), q.Value(QStringLiteral("month")),
            q.Value(QStringLiteral("pzh"))};
}
