/*
 * Keeps hashes in the order they were added, the older ones in a scratch file and the latest in
 * pending_, with a bit filter in front that spares most searches for absent hashes. Add sets the
 * filter's bits, appends to pending_ and lets Spill move a full batch to the file. A position
 * below inFile_ lies in the file and the others in pending_, and both lookups rest on that split.
 * Reads and writes go to the descriptor at explicit offsets, past the stream's buffer, so a lookup
 * sees every spilled hash without a flush or a seek.
 */
#include "core/workbook/SpooledHashSet.h"

#include <unistd.h>

#include <algorithm>

namespace Xlsx {

namespace {

constexpr int kProbes = 3;
constexpr size_t kReadChunk = 1024;  // hashes read from the file at a time

// Spreads each input bit over the whole word. Every step can be undone, so two different hashes
// never mix to the same number.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

// Calls `each(position, hash)` for the hashes in the file, in order, until it returns false;
// false when the file could not be read.
template <typename Each>
bool ReadFile(std::FILE* file, std::int64_t count, Each each) {
    std::uint64_t chunk[kReadChunk];
    const int fd = fileno(file);
    for (std::int64_t done = 0; done < count;) {
        const size_t want = static_cast<size_t>(
            std::min<std::int64_t>(count - done, static_cast<std::int64_t>(kReadChunk)));
        const ssize_t got = pread(fd, chunk, want * sizeof(std::uint64_t),
                                  static_cast<off_t>(done * sizeof(std::uint64_t)));
        // A short read counts as a failure like an error does: the caller asks only for hashes
        // already written.
        if (got != static_cast<ssize_t>(want * sizeof(std::uint64_t))) {
            return false;
        }
        for (size_t i = 0; i < want; ++i) {
            // Stopping early is the callback's choice and no fault of the file, hence true.
            if (!each(done + static_cast<std::int64_t>(i), chunk[i])) {
                return true;
            }
        }
        done += static_cast<std::int64_t>(want);
    }
    return true;
}

}  // namespace

SpooledHashSet::~SpooledHashSet() {
    if (file_) {
        std::fclose(file_);
    }
}

// Derives three bit places from two mixed numbers. The step is made odd, so the three differ in a
// filter whose size is a power of two, which the mask needs as well. FilterHolds must compute the
// same places, or hashes that were added would be reported absent.
void SpooledHashSet::SetFilterBits(std::uint64_t hash) {
    const std::uint64_t a = Mix(hash);
    const std::uint64_t b = Mix(hash ^ 0x9e3779b97f4a7c15ull) | 1;
    for (int i = 0; i < kProbes; ++i) {
        const std::uint64_t bit = (a + static_cast<std::uint64_t>(i) * b) & (kFilterBits - 1);
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

bool SpooledHashSet::FilterHolds(std::uint64_t hash) const {
    if (filter_.empty()) {
        return false;
    }
    const std::uint64_t a = Mix(hash);
    const std::uint64_t b = Mix(hash ^ 0x9e3779b97f4a7c15ull) | 1;
    for (int i = 0; i < kProbes; ++i) {
        const std::uint64_t bit = (a + static_cast<std::uint64_t>(i) * b) & (kFilterBits - 1);
        if ((filter_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) {
            return false;
        }
    }
    return true;
}

bool SpooledHashSet::Spill() {
    // After one failure the file is not tried again for writing; pending_ simply grows from then
    // on, and what was spilled before remains readable.
    if (fileFailed_) {
        return false;
    }
    if (!file_) {
        file_ = std::tmpfile();
        if (!file_) {
            fileFailed_ = true;
            return false;
        }
    }
    const size_t bytes = pending_.size() * sizeof(std::uint64_t);
    const ssize_t wrote = pwrite(fileno(file_), pending_.data(), bytes,
                                 static_cast<off_t>(inFile_ * sizeof(std::uint64_t)));
    // A partial write leaves inFile_ as it was, so the stray bytes beyond it are not read and the
    // batch still counts as pending.
    if (wrote != static_cast<ssize_t>(bytes)) {
        fileFailed_ = true;
        return false;
    }
    // Must come before the clear, which would lose the number of hashes moved.
    inFile_ += static_cast<std::int64_t>(pending_.size());
    pending_.clear();
    return true;
}

void SpooledHashSet::Add(std::uint64_t hash) {
    if (filter_.empty()) {
        filter_.assign(kFilterBits / 64, 0);
    }
    SetFilterBits(hash);
    if (pending_.empty()) {
        pending_.reserve(kPending);
    }
    pending_.push_back(hash);
    ++size_;
    if (pending_.size() >= kPending) {
        Spill();
    }
}

void SpooledHashSet::ForEachEqual(std::uint64_t hash,
                                  const std::function<bool(std::int64_t)>& each) const {
    if (!FilterHolds(hash)) {
        return;
    }
    bool more = true;
    // The file holds the lower positions, so it is searched first to keep the order. After a
    // failed read `more` may still be true, and the pending hashes are searched all the same.
    if (inFile_ > 0 && !ReadFile(file_, inFile_, [&](std::int64_t position, std::uint64_t h) {
            if (h == hash) {
                more = each(position);
            }
            return more;
        })) {
        readFailed_ = true;
    }
    for (size_t i = 0; more && i < pending_.size(); ++i) {
        if (pending_[i] == hash) {
            more = each(inFile_ + static_cast<std::int64_t>(i));
        }
    }
}

bool SpooledHashSet::Contains(std::uint64_t hash) const {
    if (!FilterHolds(hash)) {
        return false;
    }
    // Memory is searched before the file, since order does not matter here and a hit saves the
    // read.
    if (std::find(pending_.begin(), pending_.end(), hash) != pending_.end()) {
        return true;
    }
    if (inFile_ == 0) {
        return false;
    }
    bool found = false;
    if (!ReadFile(file_, inFile_, [&](std::int64_t, std::uint64_t h) {
            found = h == hash;
            return !found;
        })) {
        readFailed_ = true;
    }
    return found;
}

size_t SpooledHashSet::MemoryBytes() const {
    return (filter_.capacity() + pending_.capacity()) * sizeof(std::uint64_t);
}

}  // namespace Xlsx
