#pragma once
// The numbers (pzGL ids) of a voucher list's lines in their order, packed: a year's lines entered
// voucher after voucher take next to nothing, any other at most 4 bytes a line while neighbouring
// lines' numbers lie within 2^31 of one another.

#include <array>
#include <cstddef>

#include <QtGlobal>

#include "books/voucherlist/ListMemory.h"

namespace ScPz1 {

// The numbers packed 128 at a time: a piece of consecutive numbers as its first number alone, any
// other as its first and the differences from it in 2 or 4 bytes where they fit, else whole.
// Stored in chunks of 64 KiB, so that it never copies itself as it grows, in memory given back to
// the system when cleared (ListMemory.h).  Append throws std::bad_alloc when the system gives no
// memory, the numbers held as they were.  Reading from several threads at once is safe while
// none appends.
class LineNumbers {
public:
    static constexpr int kPiece = 128;

    LineNumbers();
    ~LineNumbers();
    LineNumbers(LineNumbers&&) noexcept;
    LineNumbers& operator=(LineNumbers&&) noexcept;

    void Clear();
    void Append(qint64 number);
    size_t Size() const { return pieces_.size() * kPiece + static_cast<size_t>(pending_); }
    bool Empty() const { return Size() == 0; }
    qint64 At(size_t index) const;
    // The memory held, in bytes.
    size_t Bytes() const;

private:
    struct Piece {
        qint64 first = 0;
        quint32 chunk = 0;
        quint16 offset = 0;  // of its differences in the chunk
        quint8 width = 0;    // bytes a number: 0 (consecutive), 2, 4 or 8 (whole)
    };
    void Pack();

    MappedVector<Piece> pieces_;
    MappedVector<unsigned char*> chunks_;
    size_t chunkUsed_ = 0;                  // bytes used of the last chunk
    std::array<qint64, kPiece> waiting_{};  // the numbers of the piece not yet packed
    int pending_ = 0;
};

}  // namespace ScPz1
