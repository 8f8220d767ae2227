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
// Both round their result to cents.  A call reads the rows of the codes it names through the
// indexes of the year, adds each voucher's amounts in the voucher's row order and the vouchers'
// shares in voucher order, so that its answer equals a scan of every row of the period in order.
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
    void Forget();

private:
    // Per voucher of one year, what every call needs: the totals of the debits and credits
    // (normalised for cash flow, as they are for account flow) and, for the monetary codes of
    // the run, the monetary debits and credits.
    struct YearTotals {
        const VoucherYear* year = nullptr;
        std::vector<double> debits;     // TD after normalising
        std::vector<double> credits;    // TC after normalising
        std::vector<double> rawDebits;  // TD as the amounts are
        QStringList hbCodes;            // the monetary codes `cash*` were worked out for
        bool cashKnown = false;
        std::vector<double> cashDebits;   // CD
        std::vector<double> cashCredits;  // CC
        std::vector<uint8_t> hasCash;     // 1 when the voucher has a monetary row
    };
    // Scratch of one call: per voucher two sums and the marks of what it holds.
    struct Scratch {
        std::vector<double> a;
        std::vector<double> b;
        std::vector<uint8_t> marks;
        std::vector<uint32_t> stamp;
        std::vector<int> touched;
        uint32_t now = 0;
        void Prepare(size_t vouchers);
        // Starts voucher v for this call when it was not yet touched.
        void Touch(int v);
    };

    FunctionValue Cash(bool inflow, int mode, const QString& codes);
    YearTotals* Totals(const VoucherYear* year);
    void KnowCash(YearTotals& totals, const QStringList& hbCodes);
    // The touched vouchers in voucher order.
    std::vector<int> TouchedInOrder(int firstVoucher, int lastVoucher);

    const ReportFormulaContext& context_;
    FormulaBooks& books_;
    std::vector<YearTotals> totals_;
    Scratch scratch_;
};
