#pragma once
// A set of 64-bit hashes (of sheet names) that holds about the same memory whatever it is
// given: the hashes go to an anonymous scratch file in the order added, and memory keeps the
// last few and a bit filter of 128 KiB (taken whole with the first hash, so that the memory is
// the same for a few hashes and for tens of thousands).  A hash the filter does not hold is
// certainly not in the set; one it may hold is looked for in the file (with tens of thousands
// of hashes, a few lookups in a thousand read the file).  Should the scratch file fail, the hashes
// stay in memory instead, so the answers are the same either way; should the file written fail to
// be read back, a lookup answers from what it could read and ReadFailed() says so.
//
//   SpooledHashSet names;
//   if (!names.Contains(h)) names.Add(h);
//   names.ForEachEqual(h, [&](std::int64_t position) { ... return true; });

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace Xlsx {

class SpooledHashSet {
public:
    SpooledHashSet() = default;
    ~SpooledHashSet();
    SpooledHashSet(const SpooledHashSet&) = delete;
    SpooledHashSet& operator=(const SpooledHashSet&) = delete;

    // Adds `hash` at the next position (0 for the first one added); a hash may be added twice.
    void Add(std::uint64_t hash);
    bool Contains(std::uint64_t hash) const;
    // Calls `each(position)` for every position holding `hash`, in order, until it returns
    // false.
    void ForEachEqual(std::uint64_t hash, const std::function<bool(std::int64_t)>& each) const;
    std::int64_t Size() const { return size_; }
    bool ReadFailed() const { return readFailed_; }
    // The bytes it holds in memory now (the filter and the hashes not yet in the file).
    size_t MemoryBytes() const;

    static constexpr size_t kFilterBits = size_t{1} << 20;

private:
    void SetFilterBits(std::uint64_t hash);
    bool FilterHolds(std::uint64_t hash) const;
    // Writes the pending hashes to the file; false (the hashes kept) when it cannot.
    bool Spill();

    static constexpr size_t kPending = 1024;
    std::vector<std::uint64_t> filter_;  // kFilterBits bits, a word holding 64
    std::FILE* file_ = nullptr;
    bool fileFailed_ = false;
    mutable bool readFailed_ = false;
    std::int64_t inFile_ = 0;             // hashes in the file (positions 0 .. inFile_ - 1)
    std::vector<std::uint64_t> pending_;  // the rest, in order
    std::int64_t size_ = 0;
};

}  // namespace Xlsx
