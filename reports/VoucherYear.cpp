/*
 * Turns a year's voucher lines into sorted parallel arrays and answers range queries on them by
 * binary search. The builder adds lines up as they arrive, closing a row when code, month or
 * voucher changes and a month sum when code or month changes, and gives codes and vouchers
 * provisional numbers. Finish sorts both, renumbers rows and sums to match, then builds the
 * indexes per code and per month. The queries return half-open index ranges and depend on the
 * orders Finish leaves, so a change to one of its sorts must be matched in them.
 */
#include "reports/VoucherYear.h"

#include <algorithm>
#include <numeric>

#include "core/text/Rounding.h"

namespace {

// The number goes through quint32 so that a negative pzh fills only the low half; extended with
// its sign it would overwrite the month bits.
qint64 VoucherKey(int month, int pzh) {
    return (static_cast<qint64>(month) << 32) | static_cast<quint32>(pzh);
}

template <typename T>
size_t VectorBytes(const std::vector<T>& v) {
    // Capacity rather than size, since reserved but unused room is held too.
    return v.capacity() * sizeof(T);
}

}  // namespace

// ---- building ----

namespace {

// The bytes of two codes equal, the letters A to Z taken as a to z (as the books compare codes).
bool SameCodeBytes(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Only bytes that differ are folded. The bytes of non-ASCII letters in UTF-8 lie outside A
        // to Z, so they have to match exactly.
        if (x != y) {
            x = x >= 'A' && x <= 'Z' ? static_cast<char>(x + ('a' - 'A')) : x;
            y = y >= 'A' && y <= 'Z' ? static_cast<char>(y + ('a' - 'A')) : y;
            if (x != y) {
                return false;
            }
        }
    }
    return true;
}

// Voucher numbers from 0 below this bound, of the months 0 to 13, are found in a table per month
// (at most 1 MiB each); others in a hash.
constexpr int kSlotBound = 1 << 18;

}  // namespace

uint32_t VoucherYear::Builder::VoucherOf(int month, int pzh) {
    const uint32_t next = static_cast<uint32_t>(voucherKeys_.size());
    if (pzh >= 0 && pzh < kSlotBound && month >= 0 && month <= 13) {
        // The table of the last month is remembered to save the map lookup while the month stays
        // the same. The pointer stays good when other months are added, because std::map does not
        // move its elements.
        if (monthSlots_ == nullptr || slotsMonth_ != month) {
            monthSlots_ = &slots_[month];
            slotsMonth_ = month;
        }
        std::vector<uint32_t>& table = *monthSlots_;
        // Grows to at least double, capped at the bound: pzh 5 on an empty table gives 6 slots,
        // pzh 6 then gives 12. As pzh is below the bound, its slot exists even when the cap
        // applies.
        if (static_cast<size_t>(pzh) >= table.size()) {
            table.resize(std::min(std::max(static_cast<size_t>(pzh) + 1, table.size() * 2),
                                  static_cast<size_t>(kSlotBound)),
                         kNoVoucher);
        }
        uint32_t& slot = table[static_cast<size_t>(pzh)];
        if (slot == kNoVoucher) {
            slot = next;
            voucherKeys_.emplace_back(month, pzh);
        }
        return slot;
    }
    // Vouchers outside the tables share the same provisional numbering, but a single entry here
    // makes Finish sort all vouchers instead of walking the tables.
    const qint64 key = VoucherKey(month, pzh);
    const auto found = voucherOf_.constFind(key);
    if (found != voucherOf_.constEnd()) {
        return *found;
    }
    voucherOf_.insert(key, next);
    voucherKeys_.emplace_back(month, pzh);
    return next;
}

void VoucherYear::Builder::AddUtf8(int month, int pzh, QByteArrayView code, double debit,
                                   double credit) {
    ++lines_;
    // With nothing open no code counts as the same, so the first line after construction or Finish
    // begins a new code whatever code_ still holds.
    const bool sameCode = open_ && (code == QByteArrayView(code_) || SameCodeBytes(code, code_));
    if (!sameCode || month != month_ || pzh != pzh_) {
        // Taken before row_ is replaced: a new month or voucher of the same code keeps its code
        // number.
        uint32_t codeId = row_.code;
        if (open_) {
            CloseRow();
            // A new voucher in the same month leaves the month sum open. For one code in month 1,
            // debits of 100 and 50 on voucher 1 and 30 on voucher 2 give rows of 150 and 30 but
            // one month sum of 180.
            if (!sameCode || month != month_) {
                CloseMonth();
            }
        }
        if (!sameCode) {
            codeId = static_cast<uint32_t>(codes_.size());
            code_ = code.toByteArray();
            codes_.push_back(QString::fromUtf8(code_));
        }
        if (!open_ || !sameCode || month != month_) {
            monthSum_ = MonthArrival{month, codeId, 0.0, 0.0};
        }
        row_ = Arrival{VoucherOf(month, pzh), codeId, 0.0, 0.0};
        open_ = true;
        month_ = month;
        pzh_ = pzh;
    }
    row_.debit += debit;
    row_.credit += credit;
    monthSum_.debit += debit;
    monthSum_.credit += credit;
}

void VoucherYear::Builder::CloseRow() {
    rows_.push_back(row_);
}

void VoucherYear::Builder::CloseMonth() {
    months_.push_back(monthSum_);
}

VoucherYear VoucherYear::Builder::Finish(const std::function<void()>& tick) {
    // A turn for the caller every kRowsPerTick rows or vouchers handled.
    constexpr uint32_t kRowsPerTick = 1U << 15;
    uint32_t handled = 0;
    const auto handle = [&] {
        if (++handled == kRowsPerTick) {
            handled = 0;
            if (tick) {
                tick();
            }
        }
    };
    // The last row and month sum are still open, because otherwise only the arrival of a differing
    // line closes them.
    if (open_) {
        CloseRow();
        CloseMonth();
        open_ = false;
    }
    VoucherYear y;
    y.year_ = year_;

    // Codes in order of their code units.
    const size_t codeCount = codes_.size();
    std::vector<uint32_t> order(codeCount);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return codes_[a] < codes_[b]; });
    std::vector<uint32_t> codeId(codeCount);
    y.codes_.reserve(codeCount);
    for (size_t k = 0; k < codeCount; ++k) {
        // codeId is the inverse of order. Codes read as 3001, 1001, 2001 give order {1, 2, 0} and
        // codeId {2, 0, 1}, so provisional code 0 ends up at index 2.
        codeId[order[k]] = static_cast<uint32_t>(k);
        y.codes_.push_back(std::move(codes_[order[k]]));
        const QString& code = y.codes_.back();
        y.codesPlain_ = y.codesPlain_ && code == code.trimmed() && !code.endsWith(u'*');
    }

    // Vouchers by month and number.
    const size_t voucherCount = voucherKeys_.size();
    std::vector<uint32_t> vorder;
    vorder.reserve(voucherCount);
    if (voucherOf_.isEmpty()) {
        // Every voucher is in the tables by month and number, which hold them in order.
        for (const auto& [month, table] : slots_) {
            for (const uint32_t v : table) {
                if (v != kNoVoucher) {
                    vorder.push_back(v);
                }
            }
        }
    } else {
        vorder.resize(voucherCount);
        std::iota(vorder.begin(), vorder.end(), 0u);
        // Pairs compare by month, then number. Each key occurs once, so the sort need not be
        // stable.
        std::sort(vorder.begin(), vorder.end(),
                  [&](uint32_t a, uint32_t b) { return voucherKeys_[a] < voucherKeys_[b]; });
    }
    std::vector<uint32_t> voucherId(voucherCount);
    y.voucherMonth_.resize(voucherCount);
    y.voucherPzh_.resize(voucherCount);
    for (size_t k = 0; k < voucherCount; ++k) {
        voucherId[vorder[k]] = static_cast<uint32_t>(k);
        y.voucherMonth_[k] = voucherKeys_[vorder[k]].first;
        y.voucherPzh_[k] = voucherKeys_[vorder[k]].second;
    }
    voucherOf_ = QHash<qint64, uint32_t>();
    slots_.clear();
    // It pointed into slots_, which is now empty; VoucherOf looks the table up again when it finds
    // null.
    monthSlots_ = nullptr;
    std::vector<std::pair<int, int>>().swap(voucherKeys_);

    // The rows placed voucher by voucher, keeping the order they came in; the rows read are let
    // go as they are placed.
    const size_t rowCount = rows_.size();
    y.rowBegin_.assign(voucherCount + 1, 0);
    // Counts go one place to the right so that the running sum turns them into start positions:
    // vouchers with 2 and 3 rows give {0, 2, 3}, then {0, 2, 5}. The last entry is the row count,
    // which closes the range of the last voucher.
    for (const Arrival& a : rows_) {
        ++y.rowBegin_[voucherId[a.voucher] + 1];
    }
    std::partial_sum(y.rowBegin_.begin(), y.rowBegin_.end(), y.rowBegin_.begin());
    std::vector<uint32_t> cursor(y.rowBegin_.begin(), y.rowBegin_.end() - 1);
    y.rowCode_.resize(rowCount);
    y.rowDebit_.resize(rowCount);
    y.rowCredit_.resize(rowCount);
    y.rowVoucher_.resize(rowCount);
    while (!rows_.empty()) {
        // The reference ends with pop_front, so all fields are copied out before it.
        const Arrival& a = rows_.front();
        const uint32_t v = voucherId[a.voucher];
        const uint32_t at = cursor[v]++;
        y.rowCode_[at] = codeId[a.code];
        y.rowDebit_[at] = a.debit;
        y.rowCredit_[at] = a.credit;
        y.rowVoucher_[at] = v;
        rows_.pop_front();
        handle();
    }
    std::deque<Arrival>().swap(rows_);
    std::vector<uint32_t>().swap(cursor);

    // Within a voucher, the rows in code order (they came in the order the books compare codes,
    // which differs only where letters differ in case).
    std::vector<uint32_t> idx;
    std::vector<uint32_t> codesTmp;
    std::vector<double> debitTmp;
    std::vector<double> creditTmp;
    for (size_t v = 0; v < voucherCount; ++v) {
        handle();
        const uint32_t b = y.rowBegin_[v];
        const uint32_t e = y.rowBegin_[v + 1];
        if (std::is_sorted(y.rowCode_.begin() + b, y.rowCode_.begin() + e)) {
            continue;
        }
        idx.resize(e - b);
        // idx holds row numbers of the whole year, starting at b, not offsets within the voucher.
        std::iota(idx.begin(), idx.end(), b);
        std::stable_sort(idx.begin(), idx.end(),
                         [&](uint32_t p, uint32_t q) { return y.rowCode_[p] < y.rowCode_[q]; });
        // Copied out first, since writing in place would overwrite rows still to be read.
        // rowVoucher_ needs no move because the whole stretch belongs to v.
        codesTmp.clear();
        debitTmp.clear();
        creditTmp.clear();
        for (const uint32_t r : idx) {
            codesTmp.push_back(y.rowCode_[r]);
            debitTmp.push_back(y.rowDebit_[r]);
            creditTmp.push_back(y.rowCredit_[r]);
        }
        std::copy(codesTmp.begin(), codesTmp.end(), y.rowCode_.begin() + b);
        std::copy(debitTmp.begin(), debitTmp.end(), y.rowDebit_.begin() + b);
        std::copy(creditTmp.begin(), creditTmp.end(), y.rowCredit_.begin() + b);
    }

    // Per code, its rows in voucher order.
    y.codeRowBegin_.assign(codeCount + 1, 0);
    for (const uint32_t c : y.rowCode_) {
        ++y.codeRowBegin_[c + 1];
    }
    std::partial_sum(y.codeRowBegin_.begin(), y.codeRowBegin_.end(), y.codeRowBegin_.begin());
    std::vector<uint32_t> next(y.codeRowBegin_.begin(), y.codeRowBegin_.end() - 1);
    y.codeRows_.resize(rowCount);
    // Taking the rows in ascending order leaves each code's stretch ascending too, which the
    // binary searches of CodeRowsInVouchers need.
    for (uint32_t r = 0; r < rowCount; ++r) {
        y.codeRows_[next[y.rowCode_[r]]++] = r;
        handle();
    }

    // Month sums, rounded to cents, by month and code.
    y.monthSums_.reserve(months_.size());
    for (const MonthArrival& m : months_) {
        handle();
        // Rounded once, after all lines of the month are added, so that roundings of single lines
        // do not pile up.
        y.monthSums_.push_back(
            MonthSum{m.month, codeId[m.code], RoundTo(m.debit, 2), RoundTo(m.credit, 2)});
    }
    std::vector<MonthArrival>().swap(months_);
    std::stable_sort(y.monthSums_.begin(), y.monthSums_.end(),
                     [](const MonthSum& a, const MonthSum& b) {
                         return a.month != b.month ? a.month < b.month : a.code < b.code;
                     });
    // Notes where each month starts: sums of months 1, 1, 3 give sumMonths_ {1, 3} and, with the
    // closing entry added after the loop, sumMonthBegin_ {0, 2, 3}.
    for (size_t i = 0; i < y.monthSums_.size(); ++i) {
        if (i == 0 || y.monthSums_[i].month != y.monthSums_[i - 1].month) {
            y.sumMonths_.push_back(y.monthSums_[i].month);
            y.sumMonthBegin_.push_back(static_cast<uint32_t>(i));
        }
    }
    y.sumMonthBegin_.push_back(static_cast<uint32_t>(y.monthSums_.size()));

    // Its strings were moved out above. It must be empty before the builder takes lines again,
    // since new code numbers start from its size.
    std::vector<QString>().swap(codes_);
    code_.clear();
    lines_ = 0;
    return y;
}

// ---- reading ----

std::pair<uint32_t, uint32_t> VoucherYear::CodesWithPrefix(const QString& prefix) const {
    // The sort by code units puts all codes with the prefix side by side, from the first code not
    // below it. With 1001, 100101 and 1002, prefix 1001 gives [0, 2); a prefix no code has gives
    // an empty range.
    const auto first = std::lower_bound(codes_.begin(), codes_.end(), prefix);
    const auto last = std::partition_point(first, codes_.end(),
                                           [&](const QString& c) { return c.startsWith(prefix); });
    return {static_cast<uint32_t>(first - codes_.begin()),
            static_cast<uint32_t>(last - codes_.begin())};
}

// Works on voucher indexes, not voucher numbers: with voucher months 1, 1, 2, 4, the months 2 to 3
// give [2, 3). A reversed range gives {0, 0}.
std::pair<int, int> VoucherYear::VouchersInMonths(int firstMonth, int lastMonth) const {
    if (firstMonth > lastMonth) {
        return {0, 0};
    }
    const auto first = std::lower_bound(voucherMonth_.begin(), voucherMonth_.end(), firstMonth);
    const auto last = std::upper_bound(first, voucherMonth_.end(), lastMonth);
    return {static_cast<int>(first - voucherMonth_.begin()),
            static_cast<int>(last - voucherMonth_.begin())};
}

std::pair<uint32_t, uint32_t> VoucherYear::CodeRowsInVouchers(uint32_t code, int firstVoucher,
                                                              int lastVoucher) const {
    // `code` must be an index into Codes(); it is not checked. The second search starts at the
    // first result, so a lastVoucher at or below firstVoucher gives an empty range.
    const auto begin = codeRows_.begin() + codeRowBegin_[code];
    const auto end = codeRows_.begin() + codeRowBegin_[code + 1];
    const auto first = std::partition_point(
        begin, end, [&](uint32_t r) { return static_cast<int>(rowVoucher_[r]) < firstVoucher; });
    const auto last = std::partition_point(
        first, end, [&](uint32_t r) { return static_cast<int>(rowVoucher_[r]) < lastVoucher; });
    return {static_cast<uint32_t>(first - codeRows_.begin()),
            static_cast<uint32_t>(last - codeRows_.begin())};
}

std::pair<size_t, size_t> VoucherYear::MonthSumsOf(int month) const {
    const auto it = std::lower_bound(sumMonths_.begin(), sumMonths_.end(), month);
    // lower_bound may stop at a later month, so a month without sums has to be told apart here.
    if (it == sumMonths_.end() || *it != month) {
        return {0, 0};
    }
    const size_t k = static_cast<size_t>(it - sumMonths_.begin());
    return {sumMonthBegin_[k], sumMonthBegin_[k + 1]};
}

size_t VoucherYear::RawBytes() const {
    std::vector<size_t> codeBytes(codes_.size());
    for (size_t c = 0; c < codes_.size(); ++c) {
        codeBytes[c] = static_cast<size_t>(codes_[c].toUtf8().size());
    }
    size_t bytes = 0;
    for (const uint32_t c : rowCode_) {
        // Five numbers and the code's text, so a row of code 1001 counts 44 bytes; a month sum has
        // no voucher number and counts 36.
        bytes += 5 * 8 + codeBytes[c];
    }
    for (const MonthSum& m : monthSums_) {
        bytes += 4 * 8 + codeBytes[m.code];
    }
    return bytes;
}

size_t VoucherYear::HeldBytes() const {
    // The vector of codes accounts for the QString objects only; the loop adds their character
    // buffers.
    size_t bytes = sizeof(*this) + VectorBytes(codes_);
    for (const QString& c : codes_) {
        bytes += static_cast<size_t>(c.capacity()) * sizeof(QChar);
    }
    return bytes + VectorBytes(voucherMonth_) + VectorBytes(voucherPzh_) + VectorBytes(rowBegin_) +
           VectorBytes(rowCode_) + VectorBytes(rowVoucher_) + VectorBytes(rowDebit_) +
           VectorBytes(rowCredit_) + VectorBytes(codeRowBegin_) + VectorBytes(codeRows_) +
           VectorBytes(monthSums_) + VectorBytes(sumMonths_) + VectorBytes(sumMonthBegin_);
}
