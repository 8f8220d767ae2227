/*
 * Turns doubles into unsigned keys and sorts lines by key, counting all eight key bytes in one
 * pass and then moving the lines once for each byte that differs.
 */
#include "books/voucherlist/KeySort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace ScPz1 {

quint64 NumberKey(double value) {
    value += 0.0;  // -0 as 0
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr quint64 kSign = quint64{1} << 63;
    // Among negatives the larger bits mean the smaller number, so all bits are inverted: -2 gives
    // 0x3FFF..., -1 gives 0x400F..., and 1 gives 0xBFF0...
    return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

void SortByKey(MappedArray<SortLine>& lines, MappedArray<SortLine>& spare) {
    std::array<std::array<size_t, 256>, 8> counts{};
    for (const SortLine& line : lines) {
        for (size_t b = 0; b < 8; ++b) {
            ++counts[b][(line.key >> (8 * b)) & 0xFF];
        }
    }
    for (size_t b = 0; b < 8; ++b) {
        std::array<size_t, 256>& at = counts[b];
        if (std::find(at.begin(), at.end(), lines.size()) != at.end()) {
            continue;  // every key has the same byte here
        }
        size_t sum = 0;
        // Counts become start positions: 2, 0, 3 turn into 0, 2, 2.
        for (size_t& c : at) {
            sum += std::exchange(c, sum);
        }
        for (const SortLine& line : lines) {
            spare[at[(line.key >> (8 * b)) & 0xFF]++] = line;
        }
        lines.swap(spare);
    }
}

}  // namespace ScPz1
