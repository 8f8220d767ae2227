/*
 * Keeps distinct texts end to end in one byte buffer and finds them again through an
 * open-addressed hash table, so that a text met twice gets the same index. Indexes count from 0 in
 * the order of first meeting. The ranks are worked out from the texts added up to that call.
 */
#include "books/voucherlist/TextSet.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>

#include "core/db/DbFunctions.h"

namespace ScPz1 {

quint32 TextSet::Add(std::string_view text) {
    // Growing before the search keeps at least half the slots empty, so the probe below must end.
    // With 512 texts kept, 1026 > 1024 doubles the table, even if the text proves a duplicate.
    if ((spans_.size() + 1) * 2 > slots_.size()) {
        Rehash();
    }
    const size_t mask = slots_.size() - 1;
    for (size_t at = std::hash<std::string_view>()(text) & mask;; at = (at + 1) & mask) {
        const quint32 slot = slots_[at];
        if (slot == 0) {
            RoomForOneMore(spans_);
            const size_t offset = bytes_.size();
            if (bytes_.capacity() < offset + text.size()) {
                bytes_.reserve(
                    std::max({bytes_.capacity() * 2, offset + text.size(), size_t{65536}}));
            }
            bytes_.insert(bytes_.end(), text.begin(), text.end());
            spans_.push_back({offset, text.size()});
            slots_[at] = static_cast<quint32>(spans_.size());
            return slots_[at] - 1;
        }
        if (At(slot - 1) == text) {
            return slot - 1;
        }
    }
}

MappedVector<quint32> TextSet::Ranks() const {
    MappedVector<char> keyBytes;
    MappedVector<std::pair<size_t, size_t>> keys;
    keys.reserve(spans_.size());
    for (quint32 i = 0; i < spans_.size(); ++i) {
        const std::string_view text = At(i);
        const std::string key = DbFunctions::GbkSortKey(text.data(), static_cast<int>(text.size()));
        // Offsets, not views, because keyBytes may move as it grows.
        keys.push_back({keyBytes.size(), key.size()});
        keyBytes.insert(keyBytes.end(), key.begin(), key.end());
    }
    const auto keyOf = [&](quint32 i) {
        return std::string_view(keyBytes.data() + keys[i].first, keys[i].second);
    };
    MappedVector<quint32> order(spans_.size());
    std::iota(order.begin(), order.end(), quint32{0});
    std::sort(order.begin(), order.end(),
              [&](quint32 a, quint32 b) { return keyOf(a) < keyOf(b); });
    MappedVector<quint32> ranks(spans_.size());
    quint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // Equal keys share a rank and no rank is skipped: sorted keys a, a, b give 0, 0, 1.
        if (i > 0 && keyOf(order[i]) != keyOf(order[i - 1])) {
            ++rank;
        }
        ranks[order[i]] = rank;
    }
    return ranks;
}

void TextSet::Rehash() {
    // Sizes stay powers of two, as masking the hash requires.
    MappedVector<quint32> table(std::max<size_t>(slots_.size() * 2, 1024), 0);
    const size_t mask = table.size() - 1;
    for (quint32 i = 0; i < spans_.size(); ++i) {
        size_t at = std::hash<std::string_view>()(At(i)) & mask;
        // The kept texts all differ, so any empty slot will do without comparing.
        while (table[at] != 0) {
            at = (at + 1) & mask;
        }
        table[at] = i + 1;
    }
    slots_.swap(table);
}

}  // namespace ScPz1
