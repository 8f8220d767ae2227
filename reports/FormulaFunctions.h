#pragma once
// The function families of the report formula language, as the dispatcher (FormulaDispatcher.h)
// reaches them: one call per family function, each answering a number, a text or a failure.
// The families read the books of one account set (vouchers pzGL, balances yeGL, accounts kjkmGL,
// auxiliary items fzkmGL) for the period of the run's context; the evaluator itself never
// touches a database.
//
// Every call receives the run's context.  The dispatcher has written CashFlowMode before each
// cash-flow call and KmFlowMode before each account-flow call; nothing else of the context
// changes during a run.  Arguments are the call's texts as written (quotes dropped); an argument
// the formula does not give is the empty text.
//
// The run order is the families' contract, kept by the caller (period end, quick reports):
//   1. fill the context, FormulaHbCodes included;
//   2. open the families' cached datasets in this order: the basic and account family; the
//      account series family (its account list on first use); the single auxiliary-item family;
//      the two auxiliary-item series families (lists marked not yet opened); the cash-flow family;
//      then the account-flow family takes the cash-flow family's two voucher-sum datasets;
//   3. evaluate the formulas one by one (CalcFormula, the series evaluators);
//   4. free the caches in this order: basic and account, account series, single auxiliary-item,
//      auxiliary-item series (both forms), cash flow; then empty FormulaHbCodes.
// A caller that changes the books within a run opens the caches again in the order of step 2
// before it evaluates further formulas.
//
// Pinyin glosses: dwmc company name, dwzg unit head, dwkj chief accountant, km account,
// cw the ledger-figure function, jf/df debit/credit, ye balance, fz auxiliary item, kj account
// (series), cash in/out the cash-flow functions, km flow the account-flow function.

#include <QString>

#include "reports/ReportFormulaContext.h"

// What a family function answers.  A number goes into the formula in the general format
// (GeneralNumberText); a text goes in unchanged; a failure makes the whole function step of the
// formula give "函数计算出错！".  A number that is not finite is taken as a failure, so neither
// NaN nor infinity ever enters a formula.
struct FunctionValue {
    enum class Kind { Number, Text, Failure };
    Kind kind = Kind::Failure;
    double number = 0.0;
    QString text;

    static FunctionValue Number(double value) { return {Kind::Number, value, QString()}; }
    static FunctionValue Text(const QString& value) { return {Kind::Text, 0.0, value}; }
    static FunctionValue Failure() { return {}; }
};

// Period of JF1/DF1/YE1 (a given month of the report year) and JF2/DF2/YE2 (a month moved from
// the report month).
enum class MonthMode { Given = 3, Moved = 4 };

// Side of a debit or credit sum.
enum class EntrySide { Debit = 0, Credit = 1 };

// What an auxiliary-item amount function gives.
enum class AmountKind { Amount = 0, Quantity = 1, UnitPrice = 2 };

// What the account text series gives.
enum class AccountTextKind { Code = 1, Name = 2, Direction = 3 };

// What the auxiliary-item text series give.
enum class ItemTextKind { Name = 1, Remark = 2, Unit = 3 };

class FormulaFunctions {
public:
    virtual ~FormulaFunctions() = default;

    // ---- basic and account functions ----
    virtual FunctionValue FunDwmc(const ReportFormulaContext& context) = 0;
    virtual FunctionValue FunDwmc2(const ReportFormulaContext& context) = 0;
    virtual FunctionValue FunDwzg(const ReportFormulaContext& context) = 0;
    virtual FunctionValue FunDwkj(const ReportFormulaContext& context) = 0;
    virtual FunctionValue FunYear(const ReportFormulaContext& context, const QString& arg) = 0;
    virtual FunctionValue FunMonth(const ReportFormulaContext& context, const QString& arg) = 0;
    virtual FunctionValue FunDay(const ReportFormulaContext& context, const QString& arg) = 0;
    virtual FunctionValue FunYM(const ReportFormulaContext& context, const QString& shift,
                                const QString& flag) = 0;
    virtual FunctionValue FunYMD(const ReportFormulaContext& context) = 0;
    virtual FunctionValue FunYM1M2(const ReportFormulaContext& context) = 0;
    virtual FunctionValue FunYQ(const ReportFormulaContext& context) = 0;
    virtual FunctionValue FunKm(const ReportFormulaContext& context, const QString& code,
                                const QString& level) = 0;
    virtual FunctionValue FunCw(const ReportFormulaContext& context, const QString& code,
                                const QString& fetchCode, const QString& shift) = 0;
    virtual FunctionValue FunJfDf(const ReportFormulaContext& context, MonthMode mode,
                                  EntrySide side, const QString& code, const QString& monthArg) = 0;
    virtual FunctionValue FunYe(const ReportFormulaContext& context, MonthMode mode,
                                const QString& code, const QString& monthArg) = 0;

    // ---- single auxiliary-item functions ----
    virtual FunctionValue Fun1Fz(const ReportFormulaContext& context, const QString& accountCode,
                                 const QString& itemName, const QString& fetchCode,
                                 const QString& monthShift, const QString& matchMode,
                                 AmountKind what) = 0;

    // ---- account series functions (the code is the walk's current account) ----
    virtual FunctionValue FunKjTextSeries(const ReportFormulaContext& context, const QString& code,
                                          AccountTextKind what) = 0;
    virtual FunctionValue FunKjAmountSeries(const ReportFormulaContext& context,
                                            const QString& code, const QString& fetchCode,
                                            const QString& shift) = 0;

    // ---- auxiliary-item series functions (the id is the walk's current item) ----
    virtual FunctionValue FunFzTextSeries(const ReportFormulaContext& context,
                                          const QString& itemId, ItemTextKind what) = 0;
    virtual FunctionValue FunFzAmountSeries(const ReportFormulaContext& context,
                                            const QString& itemId, const QString& accountCode,
                                            const QString& fetchCode, AmountKind what) = 0;
    virtual FunctionValue FunFz2TextSeries(const ReportFormulaContext& context,
                                           const QString& itemId, ItemTextKind what) = 0;
    virtual FunctionValue FunFz2AmountSeries(const ReportFormulaContext& context,
                                             const QString& itemId, const QString& accountCode,
                                             const QString& fetchCode, const QString& monthShift,
                                             AmountKind what) = 0;

    // ---- cash-flow functions (period from context.CashFlowMode) ----
    // `codes` is the call's non-empty arguments joined with ",".
    virtual FunctionValue FunCashIn(const ReportFormulaContext& context, const QString& codes) = 0;
    virtual FunctionValue FunCashOut(const ReportFormulaContext& context, const QString& codes) = 0;

    // ---- account-flow function (period from context.KmFlowMode) ----
    virtual FunctionValue FunKmFlow(const ReportFormulaContext& context, const QString& fromCode,
                                    const QString& toCode) = 0;
};
