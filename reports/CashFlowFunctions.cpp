#include "reports/CashFlowFunctions.h"

#include <algorithm>
#include <limits>

#include <QSet>

#include "core/text/Rounding.h"
#include "reports/FormulaArguments.h"
#include "reports/FormulaBooks.h"
#include "reports/VoucherYear.h"

namespace {

constexpr int kAnyMonth = std::numeric_limits<int>::min();
constexpr int kLastAnyMonth = std::numeric_limits<int>::max();

// A negative amount counts on the other side, added to what that side holds.
inline double NormalDebit(double debit, double credit) {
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
    QString c = code.trimmed();
    if (c.endsWith(u'*')) {
        c.chop(1);
    }
    return c;
}

bool FlowCodesMatch(const QString& p, const QString& c) {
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
    return KmFlowPeriod(mode, failed);
}

std::optional<FlowPeriod> CashFlowFunctions::KmFlowPeriod(int mode, bool* failed) const {
    *failed = false;
    const int m = context_.FormulaMonth;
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
    if (!lastYear) {
        // The report year is read up to the report month.
        p.lastMonth = std::min(p.lastMonth, m);
    }
    return p;
}

// ---- per-voucher totals ----

void CashFlowFunctions::Forget() {
    totals_.clear();
}

CashFlowFunctions::YearTotals* CashFlowFunctions::Totals(const VoucherYear* year) {
    for (YearTotals& t : totals_) {
        if (t.year == year) {
            return &t;
        }
    }
    YearTotals t;
    t.year = year;
    const int vouchers = year->VoucherCount();
    t.debits.assign(static_cast<size_t>(vouchers), 0.0);
    t.credits.assign(static_cast<size_t>(vouchers), 0.0);
    t.rawDebits.assign(static_cast<size_t>(vouchers), 0.0);
    for (int v = 0; v < vouchers; ++v) {
        double td = 0.0;
        double tc = 0.0;
        double raw = 0.0;
        for (uint32_t r = year->RowBegin(v); r < year->RowBegin(v + 1); ++r) {
            const double d = year->RowDebit(r);
            const double c = year->RowCredit(r);
            td += NormalDebit(d, c);
            tc += NormalCredit(d, c);
            raw += d;
        }
        t.debits[static_cast<size_t>(v)] = td;
        t.credits[static_cast<size_t>(v)] = tc;
        t.rawDebits[static_cast<size_t>(v)] = raw;
    }
    totals_.push_back(std::move(t));
    return &totals_.back();
}

void CashFlowFunctions::KnowCash(YearTotals& t, const QStringList& hbCodes) {
    if (t.cashKnown && t.hbCodes == hbCodes) {
        return;
    }
    QSet<QString> folded;
    for (const QString& code : hbCodes) {
        folded.insert(FoldAscii(code));
    }
    const VoucherYear& year = *t.year;
    std::vector<uint8_t> isCash(year.Codes().size());
    for (size_t c = 0; c < isCash.size(); ++c) {
        isCash[c] = folded.contains(FoldAscii(year.Codes()[c])) ? 1 : 0;
    }
    const int vouchers = year.VoucherCount();
    t.cashDebits.assign(static_cast<size_t>(vouchers), 0.0);
    t.cashCredits.assign(static_cast<size_t>(vouchers), 0.0);
    t.hasCash.assign(static_cast<size_t>(vouchers), 0);
    for (int v = 0; v < vouchers; ++v) {
        double cd = 0.0;
        double cc = 0.0;
        uint8_t has = 0;
        for (uint32_t r = year.RowBegin(v); r < year.RowBegin(v + 1); ++r) {
            if (isCash[year.RowCode(r)] != 0) {
                const double d = year.RowDebit(r);
                const double c = year.RowCredit(r);
                cd += NormalDebit(d, c);
                cc += NormalCredit(d, c);
                has = 1;
            }
        }
        t.cashDebits[static_cast<size_t>(v)] = cd;
        t.cashCredits[static_cast<size_t>(v)] = cc;
        t.hasCash[static_cast<size_t>(v)] = has;
    }
    t.hbCodes = hbCodes;
    t.cashKnown = true;
}

// ---- scratch ----

void CashFlowFunctions::Scratch::Prepare(size_t vouchers) {
    if (stamp.size() < vouchers) {
        a.resize(vouchers);
        b.resize(vouchers);
        marks.resize(vouchers);
        stamp.resize(vouchers, 0);
    }
    touched.clear();
    if (++now == 0) {
        std::fill(stamp.begin(), stamp.end(), 0u);
        now = 1;
    }
}

void CashFlowFunctions::Scratch::Touch(int v) {
    const size_t i = static_cast<size_t>(v);
    if (stamp[i] != now) {
        stamp[i] = now;
        a[i] = 0.0;
        b[i] = 0.0;
        marks[i] = 0;
        touched.push_back(v);
    }
}

std::vector<int> CashFlowFunctions::TouchedInOrder(int firstVoucher, int lastVoucher) {
    std::vector<int> order;
    const size_t span = static_cast<size_t>(lastVoucher - firstVoucher);
    if (scratch_.touched.size() * 16 < span) {
        order = scratch_.touched;
        std::sort(order.begin(), order.end());
    } else {
        order.reserve(scratch_.touched.size());
        for (int v = firstVoucher; v < lastVoucher; ++v) {
            if (scratch_.stamp[static_cast<size_t>(v)] == scratch_.now) {
                order.push_back(v);
            }
        }
    }
    return order;
}

// ---- the functions ----

FunctionValue CashFlowFunctions::Cash(bool inflow, int mode, const QString& codes) {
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
    YearTotals& totals = *Totals(year);
    KnowCash(totals, hb);

    // The listed rows: the codes that begin with a listed code, each once.
    std::vector<uint8_t> listedCode(year->Codes().size(), 0);
    for (const QString& piece : listed) {
        QString prefix = piece;
        if (prefix.endsWith(u'*')) {
            prefix.chop(1);
        }
        const auto [a, b] = year->CodesWithPrefix(prefix);
        std::fill(listedCode.begin() + a, listedCode.begin() + b, uint8_t{1});
    }
    scratch_.Prepare(static_cast<size_t>(year->VoucherCount()));
    for (uint32_t code = 0; code < listedCode.size(); ++code) {
        if (listedCode[code] == 0) {
            continue;
        }
        const auto [b, e] = year->CodeRowsInVouchers(code, first, last);
        for (uint32_t i = b; i < e; ++i) {
            const uint32_t r = year->CodeRow(i);
            const int v = year->RowVoucher(r);
            scratch_.Touch(v);
            const double d = year->RowDebit(r);
            const double c = year->RowCredit(r);
            scratch_.a[static_cast<size_t>(v)] += NormalDebit(d, c);   // LD
            scratch_.b[static_cast<size_t>(v)] += NormalCredit(d, c);  // LC
        }
    }
    double total = 0.0;
    for (const int v : TouchedInOrder(first, last)) {
        const size_t i = static_cast<size_t>(v);
        if (totals.hasCash[i] == 0) {
            continue;
        }
        if (inflow) {
            if (totals.credits[i] != 0.0) {
                total += totals.cashDebits[i] * scratch_.b[i] / totals.credits[i];
            }
        } else if (totals.debits[i] != 0.0) {
            total += totals.cashCredits[i] * scratch_.a[i] / totals.debits[i];
        }
    }
    return FunctionValue::Number(RoundTo(total, 2));
}

FunctionValue CashFlowFunctions::KmFlow(int mode, const QString& fromCode, const QString& toCode) {
    if ((mode == 12 || mode == 22) && context_.FormulaMonth1 == 0 && context_.FormulaMonth2 == 0) {
        return FunctionValue::Number(0.0);
    }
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
    YearTotals& totals = *Totals(year);
    const QString from = FlowCode(fromCode);
    const QString to = FlowCode(toCode);
    scratch_.Prepare(static_cast<size_t>(year->VoucherCount()));
    const auto& codes = year->Codes();
    // The credits of the rows of the first account (FC), then the debits of the rows of the
    // second (TD2).
    for (int side = 0; side < 2; ++side) {
        const QString& pattern = side == 0 ? from : to;
        for (uint32_t code = 0; code < codes.size(); ++code) {
            if (!FlowCodesMatch(pattern, FlowCode(codes[code]))) {
                continue;
            }
            const auto [b, e] = year->CodeRowsInVouchers(code, first, last);
            for (uint32_t i = b; i < e; ++i) {
                const uint32_t r = year->CodeRow(i);
                const int v = year->RowVoucher(r);
                scratch_.Touch(v);
                const size_t k = static_cast<size_t>(v);
                if (side == 0) {
                    scratch_.a[k] += year->RowCredit(r);
                    scratch_.marks[k] |= 1;
                } else {
                    scratch_.b[k] += year->RowDebit(r);
                    scratch_.marks[k] |= 2;
                }
            }
        }
    }
    double total = 0.0;
    for (const int v : TouchedInOrder(first, last)) {
        const size_t k = static_cast<size_t>(v);
        if (scratch_.marks[k] == 3 && totals.rawDebits[k] != 0.0) {
            total += scratch_.a[k] * scratch_.b[k] / totals.rawDebits[k];
        }
    }
    return FunctionValue::Number(RoundTo(total, 2));
}
