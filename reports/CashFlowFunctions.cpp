/*
 * Works out how much money moved between groups of accounts by sharing each voucher's amounts in
 * proportion. Cash and KmFlow take the same path: the mode becomes a month range, the range
 * becomes voucher positions [first, last) in one year's books, and the account codes become byte
 * marks parallel to year.Codes(). The smaller group of marks finds candidate vouchers, and a row
 * loop then checks that both groups are present. The one state kept between calls is cashCodes_,
 * keyed by the year's address, so Forget must run whenever the books are read again.
 */
#include "reports/CashFlowFunctions.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include <QSet>

#include "core/text/Rounding.h"
#include "reports/FormulaArguments.h"
#include "reports/FormulaBooks.h"
#include "reports/VoucherYear.h"

namespace {

// Open ends for a month range. Mode 23 with report month 5 asks for kAnyMonth to 5, so the lower
// end shuts out no month number.
constexpr int kAnyMonth = std::numeric_limits<int>::min();
constexpr int kLastAnyMonth = std::numeric_limits<int>::max();

// A negative amount counts on the other side, added to what that side holds.
inline double NormalDebit(double debit, double credit) {
    // Debit -30 with credit 100 gives a normal debit of 0 and a normal credit of 130; neither
    // result can be below 0.
    return std::max(debit, 0.0) + std::max(-credit, 0.0);
}
inline double NormalCredit(double debit, double credit) {
    return std::max(credit, 0.0) + std::max(-debit, 0.0);
}

// The letters A to Z as a to z, nothing else changed.
QString FoldAscii(const QString& s) {
    QString out = s;
    for (QChar& c : out) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return out;
}

// The code as the account-flow match reads it: trimmed, a trailing "*" dropped.
QString FlowCode(const QString& code) {
    return AccountCodePrefix(code);
}

bool FlowCodesMatch(const QString& p, const QString& c) {
    // Every string starts with the empty string, so without this test an empty code would match
    // all accounts.
    if (p.isEmpty() || c.isEmpty()) {
        return false;
    }
    return p.size() <= c.size() ? c.startsWith(p) : p.startsWith(c);
}

}  // namespace

QStringList TrimHbCodes(const QStringList& codes) {
    QStringList out;
    for (const QString& code : codes) {
        const QString c = code.trimmed();
        if (c.isEmpty()) {
            // Stops rather than skips: "1001", "", "1002" yields "1001" alone.
            break;
        }
        out << c;
    }
    return out;
}

bool KmFlowCodesMatch(const QString& pattern, const QString& code) {
    return FlowCodesMatch(FlowCode(pattern), FlowCode(code));
}

// ---- periods ----

std::optional<FlowPeriod> CashFlowFunctions::CashPeriod(int mode, bool* failed) const {
    *failed = false;
    const int m = context_.FormulaMonth;
    if (mode == 16) {
        // The month before the report month: December of the year before in January.
        return m == 1 ? FlowPeriod{true, 12, 12} : FlowPeriod{false, m - 1, m - 1};
    }
    // Mode 16 is the one mode the two families do not share; KmFlowPeriod answers it with an empty
    // period.
    return KmFlowPeriod(mode, failed);
}

std::optional<FlowPeriod> CashFlowFunctions::KmFlowPeriod(int mode, bool* failed) const {
    *failed = false;
    const int m = context_.FormulaMonth;
    // The tens digit picks the year and the units digit the months, so after this check mode % 10
    // is 1 to 5.
    const bool lastYear = mode >= 21 && mode <= 25;
    if (!lastYear && !(mode >= 11 && mode <= 15)) {
        return std::nullopt;
    }
    FlowPeriod p{lastYear, kAnyMonth, kLastAnyMonth};
    switch (mode % 10) {
        case 1:
            p.firstMonth = m;
            p.lastMonth = m;
            break;
        case 2:
            p.firstMonth = context_.FormulaMonth1;
            p.lastMonth = context_.FormulaMonth2;
            break;
        case 3:
            p.lastMonth = m;
            break;
        case 4: {
            const int q = QuarterStartMonth(m);
            // An empty period alone makes the callers return 0; `failed` is what turns it into a
            // failed call. Report month 8 gives 7 to 8, the quarter so far.
            if (q == 0) {
                *failed = true;
                return std::nullopt;
            }
            p.firstMonth = q;
            p.lastMonth = m;
            break;
        }
        default:  // 15 and 25: every row
            break;
    }
    // Months 3 to 9 with report month 6 become 3 to 6 in mode 12, while mode 22 keeps 3 to 9.
    if (!lastYear) {
        // The report year is read up to the report month.
        p.lastMonth = std::min(p.lastMonth, m);
    }
    return p;
}

// ---- finding the vouchers ----

namespace {

// The rows of the marked codes (all vouchers of the year).
size_t RowsOfCodes(const VoucherYear& year, const std::vector<uint8_t>& marks) {
    size_t rows = 0;
    for (uint32_t code = 0; code < marks.size(); ++code) {
        if (marks[code] != 0) {
            // The rows of one code lie together in the index, so two bounds give their number
            // without visiting them. The count covers the whole year, not the period, and only
            // steers which group is searched.
            rows += year.CodeRowBegin(code + 1) - year.CodeRowBegin(code);
        }
    }
    return rows;
}

// The vouchers of [first, last) that hold a row of a marked code, in voucher order.
std::vector<int> VouchersWithCodes(const VoucherYear& year, const std::vector<uint8_t>& marks,
                                   int first, int last) {
    std::vector<int> found;
    if (std::all_of(marks.begin(), marks.end(), [](uint8_t m) { return m != 0; })) {
        // Every voucher holds a row of some code.
        found.resize(static_cast<size_t>(last - first));
        std::iota(found.begin(), found.end(), first);
        return found;
    }
    for (uint32_t code = 0; code < marks.size(); ++code) {
        if (marks[code] == 0) {
            continue;
        }
        const auto [b, e] = year.CodeRowsInVouchers(code, first, last);
        for (uint32_t i = b; i < e; ++i) {
            found.push_back(year.RowVoucher(year.CodeRow(i)));
        }
    }
    const size_t span = static_cast<size_t>(last - first);
    // A voucher with several marked rows was pushed once per row, and counting it twice would
    // double its share. With fewer than one hit per eight vouchers the list is sorted and made
    // unique; otherwise a byte per voucher is cheaper. Both ways give rising voucher numbers
    // without repeats.
    if (found.size() * 8 < span) {
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }
    std::vector<uint8_t> seen(span, 0);
    for (const int v : found) {
        seen[static_cast<size_t>(v - first)] = 1;
    }
    found.clear();
    for (size_t i = 0; i < span; ++i) {
        if (seen[i] != 0) {
            found.push_back(first + static_cast<int>(i));
        }
    }
    return found;
}

// The codes of a year that the account-flow code `key` (trimmed, "*" dropped) matches.
std::vector<uint8_t> FlowMatches(const VoucherYear& year, const QString& key) {
    const auto& codes = year.Codes();
    std::vector<uint8_t> marks(codes.size(), 0);
    if (key.isEmpty()) {
        return marks;
    }
    // Here each stored code passes through FlowCode before the match. The lookups further down
    // compare stored codes as they are, so they serve only when CodesPlain holds.
    if (!year.CodesPlain()) {
        for (size_t c = 0; c < codes.size(); ++c) {
            marks[c] = FlowCodesMatch(key, FlowCode(codes[c])) ? 1 : 0;
        }
        return marks;
    }
    // The codes that begin with the key, and those the key begins with.
    const auto [a, b] = year.CodesWithPrefix(key);
    std::fill(marks.begin() + a, marks.begin() + b, uint8_t{1});
    // For key "1002" this looks up "1", "10" and "100"; the key itself is already in the prefix
    // range. equal_range relies on the codes being sorted.
    for (qsizetype len = 1; len < key.size(); ++len) {
        const QString head = key.left(len);
        const auto [lo, hi] = std::equal_range(codes.begin(), codes.end(), head);
        std::fill(marks.begin() + (lo - codes.begin()), marks.begin() + (hi - codes.begin()),
                  uint8_t{1});
    }
    return marks;
}

}  // namespace

const std::vector<uint8_t>& CashFlowFunctions::CashCodesOf(const VoucherYear& year,
                                                           const QStringList& hbCodes) {
    // The reference returned points into cashCodes_, so it holds only until another entry is added
    // or Forget runs. Cash asks once per call and keeps within that.
    for (const CashCodes& known : cashCodes_) {
        if (known.year == &year && known.hbCodes == hbCodes) {
            return known.marks;
        }
    }
    QSet<QString> folded;
    for (const QString& code : hbCodes) {
        folded.insert(FoldAscii(code));
    }
    CashCodes known;
    known.year = &year;
    known.hbCodes = hbCodes;
    known.marks.resize(year.Codes().size());
    for (size_t c = 0; c < known.marks.size(); ++c) {
        // The whole code must be equal: "1002" in the list does not mark "100201", unlike the
        // listed codes of Cash, which match by prefix.
        known.marks[c] = folded.contains(FoldAscii(year.Codes()[c])) ? 1 : 0;
    }
    cashCodes_.push_back(std::move(known));
    return cashCodes_.back().marks;
}

// ---- the functions ----

FunctionValue CashFlowFunctions::Cash(bool inflow, int mode, const QString& codes) {
    // Both months at 0 mean no range was given, and the answer is 0 before the codes or books are
    // looked at.
    if ((mode == 12 || mode == 22) && context_.FormulaMonth1 == 0 && context_.FormulaMonth2 == 0) {
        return FunctionValue::Number(0.0);
    }
    const QStringList hb = TrimHbCodes(context_.FormulaHbCodes);
    const QStringList listed = codes.split(u',');
    if (listed.size() > kCashFlowMaxCodes) {
        return FunctionValue::Failure();
    }
    bool failed = false;
    const std::optional<FlowPeriod> period = CashPeriod(mode, &failed);
    if (failed) {
        return FunctionValue::Failure();
    }
    if (!period) {
        return FunctionValue::Number(0.0);
    }
    const VoucherYear* year =
        books_.Vouchers(period->lastYear ? context_.FormulaYear - 1 : context_.FormulaYear);
    if (year == nullptr) {
        return FunctionValue::Failure();
    }
    const auto [first, last] = year->VouchersInMonths(period->firstMonth, period->lastMonth);
    if (first == last) {
        return FunctionValue::Number(0.0);
    }
    const std::vector<uint8_t>& cash = CashCodesOf(*year, hb);
    // The listed codes: those that begin with a listed code.
    std::vector<uint8_t> listedCode(year->Codes().size(), 0);
    for (const QString& piece : listed) {
        // Pieces are not trimmed, so a blank after a comma stays part of the prefix.
        QString prefix = piece;
        if (prefix.endsWith(u'*')) {
            prefix.chop(1);
        }
        const auto [a, b] = year->CodesWithPrefix(prefix);
        std::fill(listedCode.begin() + a, listedCode.begin() + b, uint8_t{1});
    }
    const std::vector<uint8_t>& fewer =
        RowsOfCodes(*year, listedCode) <= RowsOfCodes(*year, cash) ? listedCode : cash;
    double total = 0.0;
    for (const int v : VouchersWithCodes(*year, fewer, first, last)) {
        double td = 0.0;
        double tc = 0.0;
        double cd = 0.0;
        double cc = 0.0;
        double ld = 0.0;
        double lc = 0.0;
        bool hasCash = false;
        bool hasListed = false;
        for (uint32_t r = year->RowBegin(v); r < year->RowBegin(v + 1); ++r) {
            const double d = NormalDebit(year->RowDebit(r), year->RowCredit(r));
            const double c = NormalCredit(year->RowDebit(r), year->RowCredit(r));
            td += d;
            tc += c;
            const uint32_t code = year->RowCode(r);
            if (cash[code] != 0) {
                cd += d;
                cc += c;
                hasCash = true;
            }
            // Not an else: a row on an account that is both monetary and listed counts in both
            // groups.
            if (listedCode[code] != 0) {
                ld += d;
                lc += c;
                hasListed = true;
            }
        }
        // Cash debit 50, another debit 50, listed credit 60 and another credit 40 give an inflow
        // of 50 × 60 ÷ 100 = 30. Outflow is the mirror image, with debits and credits exchanged. A
        // zero total has nothing to share, and the test avoids dividing by it.
        if (hasCash && hasListed) {
            if (inflow) {
                if (tc != 0.0) {
                    total += cd * lc / tc;
                }
            } else if (td != 0.0) {
                total += cc * ld / td;
            }
        }
    }
    // Shares are rounded once, after adding: three of 0.004 make 0.01, where rounding each would
    // give 0.
    return FunctionValue::Number(RoundTo(total, 2));
}

FunctionValue CashFlowFunctions::KmFlow(int mode, const QString& fromCode, const QString& toCode) {
    if ((mode == 12 || mode == 22) && context_.FormulaMonth1 == 0 && context_.FormulaMonth2 == 0) {
        return FunctionValue::Number(0.0);
    }
    // A lone "*" passes this test, but FlowCode empties it and FlowMatches then marks nothing, so
    // the sum is still 0.
    if (fromCode.trimmed().isEmpty() || toCode.trimmed().isEmpty()) {
        return FunctionValue::Number(0.0);
    }
    bool failed = false;
    const std::optional<FlowPeriod> period = KmFlowPeriod(mode, &failed);
    if (failed) {
        return FunctionValue::Failure();
    }
    if (!period) {
        return FunctionValue::Number(0.0);
    }
    const VoucherYear* year =
        books_.Vouchers(period->lastYear ? context_.FormulaYear - 1 : context_.FormulaYear);
    if (year == nullptr) {
        return FunctionValue::Failure();
    }
    const auto [first, last] = year->VouchersInMonths(period->firstMonth, period->lastMonth);
    if (first == last) {
        return FunctionValue::Number(0.0);
    }
    const std::vector<uint8_t> from = FlowMatches(*year, FlowCode(fromCode));
    const std::vector<uint8_t> to = FlowMatches(*year, FlowCode(toCode));
    const std::vector<uint8_t>& fewer =
        RowsOfCodes(*year, from) <= RowsOfCodes(*year, to) ? from : to;
    double total = 0.0;
    for (const int v : VouchersWithCodes(*year, fewer, first, last)) {
        double td = 0.0;
        double fc = 0.0;
        double td2 = 0.0;
        bool hasFrom = false;
        bool hasTo = false;
        for (uint32_t r = year->RowBegin(v); r < year->RowBegin(v + 1); ++r) {
            const uint32_t code = year->RowCode(r);
            // Amounts keep their signs here, unlike in Cash, so debits of 100 and -100 give a
            // total of 0 and the voucher is skipped.
            td += year->RowDebit(r);
            if (from[code] != 0) {
                fc += year->RowCredit(r);
                hasFrom = true;
            }
            if (to[code] != 0) {
                td2 += year->RowDebit(r);
                hasTo = true;
            }
        }
        if (hasFrom && hasTo && td != 0.0) {
            // A credit of 80 on the from side and a debit of 50 on the to side, in a voucher with
            // 200 of debits, move 80 × 50 ÷ 200 = 20.
            total += fc * td2 / td;
        }
    }
    return FunctionValue::Number(RoundTo(total, 2));
}
