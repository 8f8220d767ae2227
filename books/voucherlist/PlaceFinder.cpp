/*
 * Maps a line's number to its place in the list. The constructor finds the smallest number and the
 * span, then builds one of two indexes of distances from that smallest number: a direct table or a
 * sorted array. Find turns its number into the same distance and looks it up, moving a cursor in
 * the sorted case.
 */
#include "books/voucherlist/PlaceFinder.h"

#include <algorithm>

namespace ScPz1 {

PlaceFinder::PlaceFinder(const LineNumbers& listed) : count_(listed.Size()) {
    qint64 most = std::numeric_limits<qint64>::min();
    for (size_t i = 0; i < count_; ++i) {
        least_ = std::min(least_, listed.At(i));
        most = std::max(most, listed.At(i));
    }
    qint64 span = 0;
    // The span stays below kNone so that a distance fits 32 bits, and the count so that place + 1
    // does.
    plain_ = count_ < kNone && (count_ == 0 || (!__builtin_sub_overflow(most, least_, &span) &&
                                                span < static_cast<qint64>(kNone)));
    if (!plain_ || count_ == 0) {
        return;
    }
    // With 1000 lines, a span under 69536 takes the direct table.
    dense_ = static_cast<quint64>(span) < 4 * count_ + 65536;
    if (dense_) {
        MappedArray<quint32>(static_cast<size_t>(span) + 1).swap(placeAt_);
        for (size_t i = 0; i < count_; ++i) {
            // Numbers 10 and 12 fill the table as 1, 0, 2.
            placeAt_[static_cast<size_t>(listed.At(i) - least_)] = static_cast<quint32>(i) + 1;
        }
    } else {
        MappedArray<NumberPlace>(count_).swap(byNumber_);
        for (size_t i = 0; i < count_; ++i) {
            byNumber_[i] = {static_cast<quint32>(listed.At(i) - least_), static_cast<quint32>(i)};
        }
        std::sort(byNumber_.begin(), byNumber_.end(),
                  [](const NumberPlace& a, const NumberPlace& b) { return a.offset < b.offset; });
    }
}

quint32 PlaceFinder::Find(qint64 number, quint32* offset) {
    qint64 d = 0;
    if (count_ == 0 || __builtin_sub_overflow(number, least_, &d) || d < 0 ||
        d >= static_cast<qint64>(kNone)) {
        return kNone;
    }
    *offset = static_cast<quint32>(d);
    if (dense_) {
        return *offset < placeAt_.size() ? placeAt_[*offset] - 1 : kNone;  // 0 - 1: kNone
    }
    // The binary search runs only when the entry after the last one found does not match; a failed
    // search leaves next_ where it was.
    if (next_ >= count_ || byNumber_[next_].offset != *offset) {
        const auto found = std::lower_bound(
            byNumber_.begin(), byNumber_.end(), *offset,
            [](const NumberPlace& a, quint32 sought) { return a.offset < sought; });
        if (found == byNumber_.end() || found->offset != *offset) {
            return kNone;
        }
        next_ = static_cast<size_t>(found - byNumber_.begin());
    }
    return byNumber_[next_++].place;
}

}  // namespace ScPz1
