#pragma once
// The formula function dispatcher: gives the value of one function call of a report formula.
// It reads the name and the arguments of the call text that the evaluator (or a series
// evaluator) cut out, looks the name up in the name table of the formula language and calls the
// family function with its fixed values; before a cash-flow or account-flow call it writes the
// period mode into the run's context.  A number comes back in the general format, a text
// unchanged.
//
// Names are compared after the Latin letters a-z are turned to upper case ("cw", "Cw" and "CW"
// are one name); Chinese names as written.  "IN" and "OUT" act as "CASHIN" and "CASHOUT"
// (mode 12).

#include <QString>
#include <QStringList>

#include "reports/FormulaFunctions.h"
#include "reports/ReportFormulaContext.h"

// At most this many arguments in one call; more fail the formula.
inline constexpr int kFormulaMaxArguments = 200;

// A call text read into its name and arguments.
struct FormulaCall {
    QString name;      // the text before the first "(" (the whole text without one), a-z upper
    QStringList args;  // from after the "(" (from the start without one) to the first ")"
    bool tooManyArguments = false;  // more than the limit; `args` then holds the first ones
};

// Reads a call text: "," starts the next argument, double and single quotes are dropped wherever
// they stand, the first ")" ends the list and the rest is ignored; blanks are kept.  A call
// without "(" has its whole text as the first argument.  `maxArguments` is kFormulaMaxArguments
// for the dispatcher (the series formulas read fewer).
FormulaCall ReadFormulaCall(const QString& callText, int maxArguments = kFormulaMaxArguments);

enum class CallStatus {
    Ok,                // `value` is the call's value (empty for a name the table does not hold)
    FamilyFailed,      // the family function failed (or answered a number that is not finite)
    TooManyArguments,  // more than kFormulaMaxArguments arguments; nothing was called
};

struct CallResult {
    CallStatus status = CallStatus::Ok;
    QString value;  // empty unless Ok
};

// The value of a call already read.  For the cash-flow names (and "IN", "OUT") the non-empty
// arguments are joined with "," into the first.  A family function that throws has failed.
CallResult DispatchFormulaCall(const FormulaCall& call, ReportFormulaContext& context,
                               FormulaFunctions& functions);

// Whether the name table holds `name` (as ReadFormulaCall gives it: Latin letters in upper case).
bool IsFormulaFunctionName(const QString& name);

// ReadFormulaCall and DispatchFormulaCall in one.
CallResult CalcFunction(const QString& callText, ReportFormulaContext& context,
                        FormulaFunctions& functions);
