#pragma once
// The one read of the checked period's lines that the voucher check (VoucherChecks.h) makes
// first: the chart and the items in hashes and the vouchers' lines gathered in a hash, it narrows
// the lines and vouchers each walking step reads (what a step's statement gives is always among
// them: a line or voucher is taken whenever a value is of a kind the statement would compare
// otherwise than here), and the gaps in the numbering come out of it whole.  The lines are read
// in pieces, each a statement of its own of about the check's piece time ending where a voucher
// ends, so that other program copies may write between them.

#include <chrono>
#include <functional>
#include <map>

#include <QString>
#include <QStringList>

#include "vouchers/check/LineNarrowing.h"

class DbConnection;
struct PzJcContext;

// The account codes of the sums of the unbalanced vouchers (the parameters of JD_YM_Pzh_Not).
inline constexpr char kFirstSumCode[] = "0";
inline constexpr char kLastSumCode[] = "z";

struct LinePass {
    LineNarrowing illegal;   // 3: lines numbered 0 or below
    LineNarrowing suspects;  // 5, 7, 14 to 17: the findings on single lines
    bool gapsKnown = false;  // 8: `gaps` holds them (else the step reads the vouchers)
    std::map<int, QStringList> gaps;
    LineNarrowing repairs;  // 9, 10: vouchers to number again or to give one attachment count
    LineNarrowing emptySummaries;   // 11
    LineNarrowing unbalanced;       // 12
    LineNarrowing several;          // 13
    LineNarrowing strayQuantities;  // 17: lines that keep quantities they should not
    LineNarrowing prices;           // 18

    // `period` the condition on pzGL AS b; `between` is called between two pieces of the read,
    // each of about `piece`.  False, with the reason, when a table cannot be read.
    bool Read(DbConnection& conn, const PzJcContext& ctx, const QString& period,
              std::chrono::milliseconds piece, const std::function<void()>& between,
              QString* error);
};
