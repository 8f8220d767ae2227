/*
 * Holds the state of one formula run and forwards each family call to the object that answers it.
 * Both Open forms free the previous run, then OpenOn stores the context, connection and failure
 * reason, and ReadBooks loads the report period through books_. Reopen repeats only that last step
 * after the books have changed, and Free detaches everything. The flow functions take their period
 * mode from the context passed with the call; the other family functions ignore that parameter.
 */
#include "reports/ReportFormulaRun.h"

#include "core/db/DbConnection.h"
#include "core/db/MyDBUtils.h"

ReportFormulaRun::ReportFormulaRun() {
    // Gives books_ a reason to hold before the first Open, when there is no connection.
    books_.Attach(nullptr, QStringLiteral("报表公式的数据尚未打开"));
}

ReportFormulaRun::~ReportFormulaRun() {
    Free();
}

bool ReportFormulaRun::Open(const ReportFormulaContext& context, QString* error) {
    // The old run goes first, so its connection is released even when the new one cannot be
    // opened.
    Free();
    std::unique_ptr<DbConnection> conn;
    if (!OpenConn(conn, context.FormulaDbFile)) {
        // The reason is copied out here because conn, and its error text with it, is destroyed on
        // return. A null conn leaves it empty, and OpenOn then supplies a general message.
        const QString why = conn ? conn->ErrorText() : QString();
        return OpenOn(context, nullptr, why, error);
    }
    // Ownership moves to the member before OpenOn stores the raw pointer, so the connection lives
    // until Free.
    ownConn_ = std::move(conn);
    return OpenOn(context, ownConn_.get(), QString(), error);
}

// Borrows the caller's connection: ownConn_ stays empty, and conn must outlive the run up to Free,
// the next Open or the destructor, because Reopen uses the stored pointer again.
bool ReportFormulaRun::Open(const ReportFormulaContext& context, DbConnection& conn,
                            QString* error) {
    Free();
    return OpenOn(context, &conn, QString(), error);
}

bool ReportFormulaRun::OpenOn(const ReportFormulaContext& context, DbConnection* conn,
                              const QString& why, QString* error) {
    context_ = context;
    conn_ = conn;
    // Three cases: with a connection the reason is empty; without one it is the text passed in, or
    // the general message when that text is empty.
    unavailable_ = why.isEmpty() && conn == nullptr ? QStringLiteral("无法打开账套数据库") : why;
    // Set before the read, so a run whose first read failed still counts as open and Reopen may
    // try again.
    open_ = true;
    return ReadBooks(error);
}

// Reads again with the context and connection stored by OpenOn. It makes no new connection, so
// after a failed connect it meets the same null conn_ and reason; a new Open is needed then.
bool ReportFormulaRun::Reopen(QString* error) {
    if (!open_) {
        if (error) {
            *error = QStringLiteral("报表公式的数据尚未打开");
        }
        return false;
    }
    return ReadBooks(error);
}

void ReportFormulaRun::ForgetFamilies() {
    flows_.Forget();
    kjSeries_.Forget();
    fzSeries_.Forget();
    fz2Series_.Forget();
}

// What the families derived from the old books is dropped before books_ is attached anew, so that
// no later formula mixes old and new figures. Only the report year and month are read here. A
// failure returns false but leaves the run open.
bool ReportFormulaRun::ReadBooks(QString* error) {
    ForgetFamilies();
    books_.Attach(conn_, unavailable_);
    books_.Balances(context_.FormulaYear, context_.FormulaMonth);
    books_.Vouchers(context_.FormulaYear);
    // Both reads are requested before this one check, so the caller gets the first error of the
    // two.
    if (!books_.FirstError().isEmpty()) {
        if (error) {
            *error = books_.FirstError();
        }
        return false;
    }
    return true;
}

// Runs from both Open forms and the destructor, so it must also work on a run that was never
// opened or is already freed. context_ keeps its old values until the next Open.
void ReportFormulaRun::Free() {
    ForgetFamilies();
    books_.Attach(nullptr, QStringLiteral("报表公式的数据已经关闭"));
    conn_ = nullptr;
    // Destroyed only after books_ and conn_ have let go of it, so neither is left pointing at a
    // dead connection.
    ownConn_.reset();
    unavailable_.clear();
    open_ = false;
}

// ---- basic and account functions ----

FunctionValue ReportFormulaRun::FunDwmc(const ReportFormulaContext&) {
    // The context argument is not passed on; OpenOn took the run's own copy in context_.
    return accounts_.Dwmc();
}

FunctionValue ReportFormulaRun::FunDwmc2(const ReportFormulaContext&) {
    return accounts_.Dwmc2();
}

FunctionValue ReportFormulaRun::FunDwzg(const ReportFormulaContext&) {
    return accounts_.Dwzg();
}

FunctionValue ReportFormulaRun::FunDwkj(const ReportFormulaContext&) {
    return accounts_.Dwkj();
}

FunctionValue ReportFormulaRun::FunYear(const ReportFormulaContext&, const QString& arg) {
    return accounts_.Year(arg);
}

FunctionValue ReportFormulaRun::FunMonth(const ReportFormulaContext&, const QString& arg) {
    return accounts_.Month(arg);
}

FunctionValue ReportFormulaRun::FunDay(const ReportFormulaContext&, const QString& arg) {
    return accounts_.Day(arg);
}

FunctionValue ReportFormulaRun::FunYM(const ReportFormulaContext&, const QString& shift,
                                      const QString& flag) {
    return accounts_.YM(shift, flag);
}

FunctionValue ReportFormulaRun::FunYMD(const ReportFormulaContext&) {
    return accounts_.YMD();
}

FunctionValue ReportFormulaRun::FunYM1M2(const ReportFormulaContext&) {
    return accounts_.YM1M2();
}

FunctionValue ReportFormulaRun::FunYQ(const ReportFormulaContext&) {
    return accounts_.YQ();
}

FunctionValue ReportFormulaRun::FunKm(const ReportFormulaContext&, const QString& code,
                                      const QString& level) {
    return accounts_.Km(code, level);
}

FunctionValue ReportFormulaRun::FunCw(const ReportFormulaContext&, const QString& code,
                                      const QString& fetchCode, const QString& shift) {
    return accounts_.Cw(code, fetchCode, shift);
}

FunctionValue ReportFormulaRun::FunJfDf(const ReportFormulaContext&, MonthMode mode, EntrySide side,
                                        const QString& code, const QString& monthArg) {
    return accounts_.JfDf(mode, side, code, monthArg);
}

FunctionValue ReportFormulaRun::FunYe(const ReportFormulaContext&, MonthMode mode,
                                      const QString& code, const QString& monthArg) {
    return accounts_.Ye(mode, code, monthArg);
}

// ---- single auxiliary-item functions ----

FunctionValue ReportFormulaRun::Fun1Fz(const ReportFormulaContext&, const QString& accountCode,
                                       const QString& itemName, const QString& fetchCode,
                                       const QString& monthShift, const QString& matchMode,
                                       AmountKind what) {
    return oneFz_.Fun1Fz(accountCode, itemName, fetchCode, monthShift, matchMode, what);
}

// ---- account series ----

FunctionValue ReportFormulaRun::FunKjTextSeries(const ReportFormulaContext&, const QString& code,
                                                AccountTextKind what) {
    return kjSeries_.Text(code, what);
}

FunctionValue ReportFormulaRun::FunKjAmountSeries(const ReportFormulaContext&, const QString& code,
                                                  const QString& fetchCode, const QString& shift) {
    return kjSeries_.Amount(code, fetchCode, shift);
}

// ---- auxiliary-item series ----

FunctionValue ReportFormulaRun::FunFzTextSeries(const ReportFormulaContext&, const QString& itemId,
                                                ItemTextKind what) {
    return fzSeries_.Text(itemId, what);
}

FunctionValue ReportFormulaRun::FunFzAmountSeries(const ReportFormulaContext&,
                                                  const QString& itemId, const QString& accountCode,
                                                  const QString& fetchCode, AmountKind what) {
    // This form has no month shift, so the empty text fills that place in the call it shares with
    // the second form.
    return fzSeries_.Amount(itemId, accountCode, fetchCode, QString(), what);
}

FunctionValue ReportFormulaRun::FunFz2TextSeries(const ReportFormulaContext&, const QString& itemId,
                                                 ItemTextKind what) {
    return fz2Series_.Text(itemId, what);
}

FunctionValue ReportFormulaRun::FunFz2AmountSeries(const ReportFormulaContext&,
                                                   const QString& itemId,
                                                   const QString& accountCode,
                                                   const QString& fetchCode,
                                                   const QString& monthShift, AmountKind what) {
    return fz2Series_.Amount(itemId, accountCode, fetchCode, monthShift, what);
}

// ---- the lists of the series formulas ----

std::vector<QString> ReportFormulaRun::SeriesAccounts(const AccountSeriesFilter& filter) {
    return kjSeries_.FilterAccounts(filter);
}

int ReportFormulaRun::SeriesItemKind(const QString& code) {
    // The kind is asked of the first form's object, whichever form the list is later opened for.
    return fzSeries_.KindOfAccount(code);
}

QStringList ReportFormulaRun::SeriesItems(int form, const QStringList& codes, int years, int kind) {
    // Form 2 selects fz2Series_ and any other value fzSeries_. The form must match the functions
    // evaluated afterwards: a list opened with form 2 belongs to the object behind
    // FunFz2TextSeries and FunFz2AmountSeries, not to the one behind the FunFz pair.
    return (form == 2 ? fz2Series_ : fzSeries_).OpenItems(codes, years, kind);
}

// ---- cash flow and account flow ----

FunctionValue ReportFormulaRun::FunCashIn(const ReportFormulaContext& c, const QString& codes) {
    // The mode must come from the caller's context: the dispatcher rewrites it before each call,
    // while context_ still has the value copied at Open.
    return flows_.CashIn(c.CashFlowMode, codes);
}

FunctionValue ReportFormulaRun::FunCashOut(const ReportFormulaContext& c, const QString& codes) {
    return flows_.CashOut(c.CashFlowMode, codes);
}

FunctionValue ReportFormulaRun::FunKmFlow(const ReportFormulaContext& c, const QString& fromCode,
                                          const QString& toCode) {
    // Uses KmFlowMode, which is set separately from CashFlowMode, though the same flows_ object
    // answers both kinds of call.
    return flows_.KmFlow(c.KmFlowMode, fromCode, toCode);
}
