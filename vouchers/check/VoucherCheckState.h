#pragma once
// What every stage of the voucher check (CheckPzGL, VoucherChecks.h) works with: the check's
// environment and its connection to the set's database, the checked period, the one read of the
// period's lines (LinePass), made when a stage first needs it, and what the stages' statements
// and report lines share.

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "vouchers/check/LinePass.h"
#include "vouchers/check/PzJcCheckEnv.h"

class DbConnection;
class DbQuery;

class VoucherCheckState {
public:
    // With `narrow` the steps that walk the period's lines read only those the one read of the
    // lines names; without, every step reads all through its own statement.
    VoucherCheckState(PzJcCheckEnv& env, DbConnection& conn, bool narrow);
    VoucherCheckState(const VoucherCheckState&) = delete;
    VoucherCheckState& operator=(const VoucherCheckState&) = delete;

    PzJcCheckEnv& Env() const { return env_; }
    DbConnection& Conn() const { return conn_; }
    const PzJcContext& Ctx() const { return ctx_; }
    // The checked period as a condition on pzGL.
    const QString& Period() const { return period_; }

    // Opens `sql` on the check's connection; false, with the reason, when it fails.
    bool Open(std::unique_ptr<DbQuery>& q, const QString& sql, const QVariantList& params,
              QString* error);
    using Piece = PzJcCheckEnv::Piece;
    // The period read in pieces (PzJcCheckEnv::ForEachPiece): a month at a time unless `all`.
    bool ForEachPiece(bool all, const std::function<bool(const Piece&)>& read);
    // The numbers of the first ten vouchers a statement finds, asked piece after piece:
    // `select(piece)` reads year, month and pzh of those in the piece, in their order.
    bool FirstTenTags(bool all, const std::function<QString(const Piece&)>& select,
                      QStringList* tags, QString* error);
    // The one read of the period's lines, made when a step first needs it (after the impossible
    // periods have been moved); without narrowing every step reads all the lines.
    bool ReadPass(QString* error);
    LinePass& Pass() { return pass_; }

    // The heading of a mismatch listing: "前20个" only when exactly 20 rows came back (rows tied
    // with the 20th in the listing's order come as well).
    void ListingHead(qsizetype rows, const QString& what, const QString& caption);
    // After a listing of balances: where to look for the fault.
    void BalanceRemedy();

    // "2024.3 #5": the voucher of a row.
    static QString Tag(const DbQuery& q);
    // The year, month and pzh of a row.
    static QVariantList VoucherKey(const DbQuery& q);

private:
    PzJcCheckEnv& env_;
    DbConnection& conn_;
    const PzJcContext& ctx_;
    const QString period_;
    const QString linePeriod_;  // the same on pzGL AS b, for the one read of the lines
    const bool narrow_;
    LinePass pass_;
    bool passRead_ = false;
};
