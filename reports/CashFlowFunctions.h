#pragma once
// The cash-flow functions (CASHIN, CASHOUT and their period forms) and the account-flow function
// (FLOW and its period forms) of the report formulas, over the voucher rows of the report year up
// to the report month and of the whole year before (VoucherYear.h): per voucher and account the
// sums of the debit and credit amounts.
//
// Cash flow: in a voucher that has a row on a monetary account (its code one of the context's
// FormulaHbCodes, letter case aside) and a row on a listed account (its code beginning with one
// of the call's codes), the cash received is shared among the credits in proportion: inflow
// CD × LC ÷ TC, outflow CC × LD ÷ TD (TD, TC all debits and credits of the voucher; CD, CC those
// of the monetary rows; LD, LC those of the listed rows).  A negative amount counts on the other
// side, added to what that side holds: debit' = max(debit, 0) + max(-credit, 0), credit' =
// max(credit, 0) + max(-debit, 0).
//
// Account flow: the amount moved from one account (credited) to another (debited) in the
// vouchers of the period, FC × TD2 ÷ TD with the amounts as they are; codes match when one is the
// beginning of the other (KmFlowCodesMatch).
//
// Both round their result to cents.  Only a voucher that holds rows of both kinds counts, so a call
// finds the vouchers through the rows of the kind with fewer rows (the index of the year by code),
// and works out each of them over its own rows, in row order, adding the shares in voucher order:
// its answer equals a scan of every row of the period in order.
//
// Pinyin glosses: hb monetary (cash and bank), km flow account flow, pzh voucher number.

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "reports/FormulaFunctions.h"
#include "reports/ReportFormulaContext.h"

class FormulaBooks;
class VoucherYear;

// At most this many listed codes in one cash-flow call; more fail the call.
inline constexpr int kCashFlowMaxCodes = 100;

// The monetary account codes a cash-flow call uses: each trimmed, the list cut before its first
// empty entry.
QStringList TrimHbCodes(const QStringList& codes);

// True when the account-flow code `pattern` matches the row's account code `code`: both trimmed,
// a trailing "*" dropped from each; an empty one matches nothing; of different lengths, the
// shorter must be the beginning of the longer (letter case counts).
bool KmFlowCodesMatch(const QString& pattern, const QString& code);

// The months a flow mode reads and from which year's rows.
struct FlowPeriod {
    bool lastYear = false;  // the rows of the year before, else of the report year
    int firstMonth = 0;     // the months kept, inclusive
    int lastMonth = 0;
};

class CashFlowFunctions {
public:
    CashFlowFunctions(const ReportFormulaContext& context, FormulaBooks& books)
        : context_(context), books_(books) {}

    FunctionValue CashIn(int mode, const QString& codes) { return Cash(true, mode, codes); }
    FunctionValue CashOut(int mode, const QString& codes) { return Cash(false, mode, codes); }
    FunctionValue KmFlow(int mode, const QString& fromCode, const QString& toCode);

    // The period of a cash-flow mode (11 to 16, 21 to 25): empty for a mode that reads nothing;
    // `failed` set when the mode cannot be read (a quarter of a report month outside 1..12).
    std::optional<FlowPeriod> CashPeriod(int mode, bool* failed) const;
    // The same for an account-flow mode (11 to 15, 21 to 25).
    std::optional<FlowPeriod> KmFlowPeriod(int mode, bool* failed) const;

    // Drops what was worked out from the books (the books were read again).
    void Forget() { cashCodes_.clear(); }

private:
    // Which codes of a year are monetary, for a list of monetary codes.
    struct CashCodes {
        const VoucherYear* year = nullptr;
        QStringList hbCodes;
        std::vector<uint8_t> marks;  // per code of the year, 1 when monetary
    };

    FunctionValue Cash(bool inflow, int mode, const QString& codes);
    const std::vector<uint8_t>& CashCodesOf(const VoucherYear& year, const QStringList& hbCodes);

    const ReportFormulaContext& context_;
    FormulaBooks& books_;
    std::vector<CashCodes> cashCodes_;
};
