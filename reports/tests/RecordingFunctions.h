/*
 * Takes the place of the real function families, so a test can check which function a formula
 * reaches and with what texts, without any books. A test sets the answer, evaluates formulas
 * against a RecordingFunctions object, then compares the recorded calls with the RecordedCall
 * values it expects. The overrides share the call list and the answer through the private Record,
 * whose parameters mirror the fields of a RecordedCall.
 */
#pragma once
// A stand-in for the function families that records every call it gets: the function, the
// arguments as passed, the fixed values of the name (mode, side, kind; for the flow functions the
// mode read from the context at the call) and answers as the test tells it.

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "reports/FormulaFunctions.h"

// An aggregate, so a test can write an expected call as a braced list: {"FunCw", {"1001", "6",
// ""}, ""} stands for "FunCw(1001|6|)".
struct RecordedCall {
    QString function;  // "FunCw"
    // An argument passed as empty text still takes a place, which keeps "1001|6|" apart from
    // "1001|6".
    QStringList args;  // the texts passed, in order
    QString fixed;     // the fixed values: "3,0" for FunJfDf(mode 3, debit), "12" for a flow mode
    // std::vector needs this operator to compare whole call lists. QString compares with letter
    // case, and a null text equals an empty one, so a fixed value left unset matches "".
    bool operator==(const RecordedCall& other) const {
        return function == other.function && args == other.args && fixed == other.fixed;
    }
};

// "FunCw(1001|6|) [fixed]" for messages.
QString Describe(const RecordedCall& call);

class RecordingFunctions : public FormulaFunctions {
public:
    // No method declared here empties the list, so a test that reuses one object for several
    // formulas clears it between them.
    std::vector<RecordedCall> calls;
    // The answer to each call; a number 1 unless the test sets another.
    std::function<FunctionValue(const RecordedCall&, const ReportFormulaContext&)> answer;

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
    // The account code comes first here, while the Fz and Fz2 amount functions below take the item
    // first. The parameters are all QString, so the compiler cannot notice two of them swapped;
    // the recorded order can show it.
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
    // The flow functions have no mode parameter. The mode is kept as text in the record, so a
    // later change of the context does not alter it.
    FunctionValue FunCashIn(const ReportFormulaContext& c, const QString& codes) override;
    FunctionValue FunCashOut(const ReportFormulaContext& c, const QString& codes) override;
    FunctionValue FunKmFlow(const ReportFormulaContext& c, const QString& fromCode,
                            const QString& toCode) override;

private:
    // The argument list is taken by value, so an override can pass a braced list of its texts; the
    // fixed text stays null for functions that have none.
    FunctionValue Record(const ReportFormulaContext& c, const char* function, QStringList args,
                         QString fixed = QString());
};
