#pragma once
// The places of a voucher list's lines found by their numbers, for a title click that reads the
// field of each line in another order than the list's (the table's own): each number as its
// distance from the smallest, in an array over the span of the numbers where they lie close
// together, else sorted by number.  In memory of the list's own (ListMemory.h); making one that
// finds no memory throws std::bad_alloc.

#include <cstddef>
#include <limits>

#include <QtGlobal>

#include "books/voucherlist/LineNumbers.h"
#include "books/voucherlist/MappedArray.h"

namespace ScPz1 {

class PlaceFinder {
public:
    static constexpr quint32 kNone = std::numeric_limits<quint32>::max();

    explicit PlaceFinder(const LineNumbers& listed);

    // Whether the numbers lie within 2^32 of one another (and are fewer): else none is found.
    bool Plain() const { return plain_; }
    qint64 Least() const { return least_; }
    // The place of the line `number` in the list, with its distance from the smallest number;
    // kNone for a number not listed.  Numbers asked for in their order are found at once.
    quint32 Find(qint64 number, quint32* offset);

private:
    // A line's number as the distance from the smallest number of the list, with its place.
    struct NumberPlace {
        quint32 offset = 0;
        quint32 place = 0;
    };

    size_t count_ = 0;
    qint64 least_ = std::numeric_limits<qint64>::max();
    bool plain_ = false, dense_ = false;
    MappedArray<quint32> placeAt_{0};       // dense: 1 + the place of each number, 0 for none
    MappedArray<NumberPlace> byNumber_{0};  // else: the places in the order of their numbers
    size_t next_ = 0;                       // where the next number is sought first
};

}  // namespace ScPz1
