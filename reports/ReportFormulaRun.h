#pragma once
// One formula run over the books of one account set: the report formula context, the books read
// for it (FormulaBooks.h) and the function families that answer the formulas' calls from them.
// Period end (its automatic vouchers and its month report) and the quick report each evaluate
// their formulas through one run:
//
//     ReportFormulaRun run;
//     run.Open(context);                       // or Open(context, conn): the caller's connection
//     CalcFormula(text, run.Context(), run);   // as often as needed
//     run.Reopen();                            // after the books changed within the run
//     run.Free();                              // at the end (the destructor does it too)
//
// The run answers for the context it was opened with; of the context handed with a call it reads
// only the flow modes that the dispatcher writes before each flow call.  It holds the books as
// they were read: Open reads the balances of the report month and the voucher lines of the report
// year, and what else a formula needs (the year before, balances of other months, the chart) is
// read on its first use; Reopen lets all of it go and reads again, so that the formulas after it
// see what the caller wrote.  A run on the caller's connection sees what the caller wrote through
// it, its open transaction included.
//
// Open and Reopen stand for opening the basic family's and the cash-flow family's cached datasets
// in the run order (the account-flow family reads the cash-flow family's voucher rows: both read
// the run's books), Free for freeing them.  Nothing the run holds is global: two runs (two
// account sets, two periods) live side by side.
//
// The families: basic and account functions (AccountFunctions.h), cash flow and account flow
// (CashFlowFunctions.h), the account series and the auxiliary-item functions (series/
// AccountSeriesFunctions.h, series/ItemFunctions.h), each built on the run's context and books.
// The run also answers the lists the series formulas walk (SeriesLists, series/SeriesFormulas.h):
//
//     CalcKjSeriesFormula(text, 3001, run.Context(), run, run);
//
// The item balances, item voucher sums and items are read on their first use and kept for the
// run, like the other books; only the item list of a series formula is read for each formula.

#include <memory>

#include <QString>

#include "reports/AccountFunctions.h"
#include "reports/CashFlowFunctions.h"
#include "reports/FormulaBooks.h"
#include "reports/FormulaFunctions.h"
#include "reports/ReportFormulaContext.h"
#include "reports/series/AccountSeriesFunctions.h"
#include "reports/series/ItemFunctions.h"
#include "reports/series/SeriesFormulas.h"

class DbConnection;

class ReportFormulaRun final : public FormulaFunctions, public SeriesLists {
public:
    ReportFormulaRun();
    ~ReportFormulaRun() override;
    ReportFormulaRun(const ReportFormulaRun&) = delete;
    ReportFormulaRun& operator=(const ReportFormulaRun&) = delete;

    // Opens the run for `context` on a connection of its own to the account set's database
    // (FormulaDbFile, a bare name under SysDataDir or a full path) and reads the report month's
    // balances and the report year's voucher lines.  False, with the reason, when the database
    // cannot be opened or a read fails; the run is open all the same and answers as its families
    // do when their books cannot be read (amounts 0, cash and account flows and account names
    // fail).  An open run is freed first.
    [[nodiscard]] bool Open(const ReportFormulaContext& context, QString* error = nullptr);
    // The same on the caller's connection, which must stay open until Free (or the next Open).
    [[nodiscard]] bool Open(const ReportFormulaContext& context, DbConnection& conn,
                            QString* error = nullptr);
    // Lets go of every dataset and reads the books again on the same connection, for the same
    // context (its flow modes aside).  False, with the reason, as Open.
    [[nodiscard]] bool Reopen(QString* error = nullptr);
    // Lets go of the books and the run's own connection.  The functions then answer as when the
    // books cannot be read.
    void Free();
    bool IsOpen() const { return open_; }

    // The context the run answers for; hand it to CalcFormula (the dispatcher writes the flow
    // modes into it).
    ReportFormulaContext& Context() { return context_; }
    const ReportFormulaContext& Context() const { return context_; }

    // What the run's books hold (for the benchmark).
    FormulaBooks::Stats CacheStats() const { return books_.CacheStats(); }

    // ---- the families ----
    FunctionValue FunDwmc(const ReportFormulaContext& c) override;
    FunctionValue FunDwmc2(const ReportFormulaContext& c) override;
    FunctionValue FunDwzg(const ReportFormulaContext& c) override;
    FunctionValue FunDwkj(const ReportFormulaContext& c) override;
    FunctionValue FunYear(const ReportFormulaContext& c, const QString& arg) override;
    FunctionValue FunMonth(const ReportFormulaContext& c, const QString& arg) override;
    FunctionValue FunDay(const ReportFormulaContext& c, const QString& arg) override;
    FunctionValue FunYM(const ReportFormulaContext& c, const QString& shift,
                        const QString& flag) override;
    FunctionValue FunYMD(const ReportFormulaContext& c) override;
    FunctionValue FunYM1M2(const ReportFormulaContext& c) override;
    FunctionValue FunYQ(const ReportFormulaContext& c) override;
    FunctionValue FunKm(const ReportFormulaContext& c, const QString& code,
                        const QString& level) override;
    FunctionValue FunCw(const ReportFormulaContext& c, const QString& code,
                        const QString& fetchCode, const QString& shift) override;
    FunctionValue FunJfDf(const ReportFormulaContext& c, MonthMode mode, EntrySide side,
                          const QString& code, const QString& monthArg) override;
    FunctionValue FunYe(const ReportFormulaContext& c, MonthMode mode, const QString& code,
                        const QString& monthArg) override;
    FunctionValue Fun1Fz(const ReportFormulaContext& c, const QString& accountCode,
                         const QString& itemName, const QString& fetchCode,
                         const QString& monthShift, const QString& matchMode,
                         AmountKind what) override;
    FunctionValue FunKjTextSeries(const ReportFormulaContext& c, const QString& code,
                                  AccountTextKind what) override;
    FunctionValue FunKjAmountSeries(const ReportFormulaContext& c, const QString& code,
                                    const QString& fetchCode, const QString& shift) override;
    FunctionValue FunFzTextSeries(const ReportFormulaContext& c, const QString& itemId,
                                  ItemTextKind what) override;
    FunctionValue FunFzAmountSeries(const ReportFormulaContext& c, const QString& itemId,
                                    const QString& accountCode, const QString& fetchCode,
                                    AmountKind what) override;
    FunctionValue FunFz2TextSeries(const ReportFormulaContext& c, const QString& itemId,
                                   ItemTextKind what) override;
    FunctionValue FunFz2AmountSeries(const ReportFormulaContext& c, const QString& itemId,
                                     const QString& accountCode, const QString& fetchCode,
                                     const QString& monthShift, AmountKind what) override;
    FunctionValue FunCashIn(const ReportFormulaContext& c, const QString& codes) override;
    FunctionValue FunCashOut(const ReportFormulaContext& c, const QString& codes) override;
    FunctionValue FunKmFlow(const ReportFormulaContext& c, const QString& fromCode,
                            const QString& toCode) override;

    // ---- the lists of the series formulas ----
    std::vector<QString> SeriesAccounts(const AccountSeriesFilter& filter) override;
    int SeriesItemKind(const QString& code) override;
    QStringList SeriesItems(int form, const QStringList& codes, int years, int kind) override;

private:
    bool OpenOn(const ReportFormulaContext& context, DbConnection* conn, const QString& why,
                QString* error);
    // Reads what Open reads; false with the reason of the first failure.
    bool ReadBooks(QString* error);
    // Lets the families drop what they keep of their own (lists, filters, flow rows).
    void ForgetFamilies();

    ReportFormulaContext context_;
    std::unique_ptr<DbConnection> ownConn_;
    DbConnection* conn_ = nullptr;
    QString unavailable_;  // why nothing can be read (the database cannot be opened)
    bool open_ = false;
    FormulaBooks books_;
    AccountFunctions accounts_{context_, books_};
    CashFlowFunctions flows_{context_, books_};
    AccountSeriesFunctions kjSeries_{books_, accounts_};
    ItemSeriesFunctions fzSeries_{context_, books_, 1};
    ItemSeriesFunctions fz2Series_{context_, books_, 2};
    SingleItemFunctions oneFz_{context_, books_};
};
