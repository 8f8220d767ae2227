#pragma once
// The order of a title click as keys of 64 bits: each line of a voucher list as its field's key
// and its number's distance from the list's smallest, sorted stably by key.  A key orders as the
// list's own query orders the field: null first (kNullKey), then numbers by value (NumberKey),
// then texts by their rank in GBK order (from kFirstTextKey on, TextSet.h).

#include <QtGlobal>

#include "books/voucherlist/MappedArray.h"

namespace ScPz1 {

// A number's bits read as an unsigned number with the sign bit flipped, or every bit for a
// negative number, order as the numbers do and lie between 0 and the key of +inf; the texts lie
// above, where only NaNs (never stored) would.
inline constexpr quint64 kNullKey = 0;
inline constexpr quint64 kFirstTextKey = 0xFFF0000000000001ULL;

// The key of a number (-0 as 0).
quint64 NumberKey(double value);

// A line in a title click's order: its key, and its number as the distance from the smallest
// number of the list.
struct SortLine {
    quint64 key = 0;
    quint32 offset = 0;
};

// Sorts `lines` by key, stably (a byte of the key at a time, from the lowest; a byte that all
// keys share is passed over), through `spare` of as many lines.
void SortByKey(MappedArray<SortLine>& lines, MappedArray<SortLine>& spare);

}  // namespace ScPz1
