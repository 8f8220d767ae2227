/*
 * Collects numbers in waiting_ and packs each full piece of 128 into the narrowest form that holds
 * it. At finds a number by dividing its index, reading either a packed piece or waiting_. Chunks
 * are mapped by hand and recorded as raw pointers, so Clear and the move operations decide who
 * unmaps them.
 */
#include "books/voucherlist/LineNumbers.h"

#include <cstring>
#include <limits>
#include <utility>

namespace ScPz1 {

namespace {

// Piece::offset has 16 bits, which is enough because a piece starts below 65536; a larger chunk
// would need a wider offset.
constexpr size_t kChunkBytes = size_t{64} * 1024;

template <typename T>
bool FitsIn(qint64 value) {
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

}  // namespace

LineNumbers::LineNumbers() = default;

LineNumbers::~LineNumbers() {
    Clear();
}

LineNumbers::LineNumbers(LineNumbers&& other) noexcept {
    *this = std::move(other);
}

LineNumbers& LineNumbers::operator=(LineNumbers&& other) noexcept {
    if (this != &other) {
        // Clearing first means the swaps hand empty vectors to the other object, whose destructor
        // then unmaps nothing.
        Clear();
        pieces_.swap(other.pieces_);
        chunks_.swap(other.chunks_);
        chunkUsed_ = std::exchange(other.chunkUsed_, 0);
        waiting_ = other.waiting_;
        pending_ = std::exchange(other.pending_, 0);
    }
    return *this;
}

void LineNumbers::Clear() {
    // Swapping with a temporary gives back the capacity too, which clear() would keep.
    MappedVector<Piece>().swap(pieces_);
    for (unsigned char* chunk : chunks_) {
        UnmapListMemory(chunk, kChunkBytes);
    }
    MappedVector<unsigned char*>().swap(chunks_);
    chunkUsed_ = 0;
    pending_ = 0;
}

void LineNumbers::Append(qint64 number) {
    // A full piece is packed when the next number comes: a packing that finds no memory leaves
    // the numbers as they were.
    if (pending_ == kPiece) {
        Pack();
    }
    waiting_[static_cast<size_t>(pending_++)] = number;
}

void LineNumbers::Pack() {
    // Room is made before anything changes, so that adding the finished piece at the end needs no
    // memory.
    RoomForOneMore(pieces_);
    Piece piece;
    piece.first = waiting_[0];
    std::array<qint64, kPiece> differences{};
    bool consecutive = true, narrow = true, fits = true;
    for (int i = 0; i < kPiece; ++i) {
        qint64 d = 0;
        // Numbers very far apart can overflow the difference; the piece is then stored whole and
        // the differences go unused.
        if (__builtin_sub_overflow(waiting_[static_cast<size_t>(i)], piece.first, &d)) {
            fits = narrow = consecutive = false;
            break;
        }
        differences[static_cast<size_t>(i)] = d;
        consecutive = consecutive && d == i;
        narrow = narrow && FitsIn<qint16>(d);
        fits = fits && FitsIn<qint32>(d);
    }
    // The narrowest form wins: 10, 11, 12 and so on take no bytes, differences up to 32767 take 2
    // each, one of 40000 makes all take 4, and one of 2^31 makes them 8.
    piece.width = consecutive ? 0 : narrow ? 2 : fits ? 4 : 8;
    const size_t bytes = size_t{piece.width} * kPiece;
    if (bytes > 0) {
        // A piece never spans two chunks. With 65024 bytes used, 512 more just fit, while 1024
        // start a new chunk and leave the rest unused.
        if (chunks_.empty() || chunkUsed_ + bytes > kChunkBytes) {
            RoomForOneMore(chunks_);  // the chunk mapped below is never lost
            chunks_.push_back(static_cast<unsigned char*>(MapListMemory(kChunkBytes)));
            chunkUsed_ = 0;
        }
        piece.chunk = static_cast<quint32>(chunks_.size() - 1);
        piece.offset = static_cast<quint16>(chunkUsed_);
        unsigned char* at = chunks_.back() + chunkUsed_;
        for (size_t i = 0; i < static_cast<size_t>(kPiece); ++i) {
            if (piece.width == 2) {
                const auto d = static_cast<qint16>(differences[i]);
                std::memcpy(at + i * 2, &d, 2);
            } else if (piece.width == 4) {
                const auto d = static_cast<qint32>(differences[i]);
                std::memcpy(at + i * 4, &d, 4);
            } else {
                std::memcpy(at + i * 8, &waiting_[i], 8);
            }
        }
        chunkUsed_ += bytes;
    }
    pieces_.push_back(piece);
    pending_ = 0;
}

// The index is not checked and must be below Size(). Index 300 is place 44 of piece 2.
qint64 LineNumbers::At(size_t index) const {
    const size_t p = index / kPiece, i = index % kPiece;
    // Packed pieces are always full, so whatever lies beyond them is still in waiting_.
    if (p >= pieces_.size()) {
        return waiting_[i];
    }
    const Piece& piece = pieces_[p];
    const unsigned char* at =
        piece.width == 0 ? nullptr : chunks_[piece.chunk] + piece.offset + i * piece.width;
    switch (piece.width) {
        case 0:
            return piece.first + static_cast<qint64>(i);
        case 2: {
            qint16 d = 0;
            std::memcpy(&d, at, 2);
            return piece.first + d;
        }
        case 4: {
            qint32 d = 0;
            std::memcpy(&d, at, 4);
            return piece.first + d;
        }
        // Stored whole, so the piece's first number is not added.
        default: {
            qint64 whole = 0;
            std::memcpy(&whole, at, 8);
            return whole;
        }
    }
}

// Counts chunks at full size, used or not; waiting_ is part of the object and left out.
size_t LineNumbers::Bytes() const {
    return pieces_.capacity() * sizeof(Piece) + chunks_.capacity() * sizeof(chunks_[0]) +
           chunks_.size() * kChunkBytes;
}

}  // namespace ScPz1
