#pragma once
// The texts a title click meets in the field of a voucher list's lines, each kept once, and their
// ranks in GBK order, so that each line sorts by its text's rank instead of the text itself.  In
// memory of the list's own (ListMemory.h); a text added or ranked that finds no memory throws
// std::bad_alloc.

#include <cstddef>
#include <string_view>
#include <utility>

#include <QtGlobal>

#include "books/voucherlist/ListMemory.h"

namespace ScPz1 {

class TextSet {
public:
    // The index of `text` (UTF-8), kept when new.
    quint32 Add(std::string_view text);
    size_t Size() const { return spans_.size(); }
    std::string_view At(quint32 index) const {
        const auto& [offset, length] = spans_[index];
        return {bytes_.data() + offset, length};
    }
    // Each text's rank in GBK order (DbFunctions::CompareGbk), texts that compare equal (letters
    // A to Z as a to z) alike.
    MappedVector<quint32> Ranks() const;

private:
    void Rehash();

    MappedVector<char> bytes_;
    MappedVector<std::pair<size_t, size_t>> spans_;  // each text's offset and length in bytes_
    MappedVector<quint32> slots_;                    // 1 + the index of a text, or 0
};

}  // namespace ScPz1
