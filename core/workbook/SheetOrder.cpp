/*
 * Keeps the sheet order as runs of consecutive part numbers and edits the runs in place. RunOf
 * turns a position into a run and an offset, on which At, Remove and Insert build. Move takes a
 * part out, puts it back and then joins runs, since its edits can leave neighbours that continue
 * each other.
 */
#include "core/workbook/SheetOrder.h"

namespace Xlsx {

void SheetOrder::Append(std::int32_t part) {
    if (!runs_.empty() && runs_.back().first + runs_.back().count == part) {
        ++runs_.back().count;
    } else {
        runs_.push_back({part, 1});
    }
    ++size_;
}

// With runs {5, 1} and {0, 5}, index 3 becomes 2 past the first run and gives offset 2 in the
// second. An index past the end gives runs_.size().
std::size_t SheetOrder::RunOf(int index, std::int32_t* offset) const {
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        if (index < runs_[r].count) {
            *offset = index;
            return r;
        }
        index -= runs_[r].count;
    }
    *offset = 0;
    return runs_.size();
}

std::int32_t SheetOrder::At(int index) const {
    std::int32_t offset = 0;
    const std::size_t r = RunOf(index, &offset);
    return r < runs_.size() ? runs_[r].first + offset : 0;
}

void SheetOrder::Remove(int index) {
    std::int32_t offset = 0;
    const std::size_t r = RunOf(index, &offset);
    if (r == runs_.size()) {
        return;
    }
    Run& run = runs_[r];
    if (run.count == 1) {
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
    } else if (offset == 0) {
        ++run.first;
        --run.count;
    } else if (offset == run.count - 1) {
        --run.count;
    } else {
        // Removing position 4 of {0, 10} leaves {0, 4} and {5, 5}. `run` is shortened before the
        // insert, which may move the vector's storage.
        const Run after{run.first + offset + 1, run.count - offset - 1};
        run.count = offset;
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1, after);
    }
    --size_;
}

void SheetOrder::Insert(int index, std::int32_t part) {
    if (index >= size_) {
        Append(part);
        return;
    }
    std::int32_t offset = 0;
    const std::size_t r = RunOf(index, &offset);
    const auto at = runs_.begin() + static_cast<std::ptrdiff_t>(r);
    if (offset == 0) {
        runs_.insert(at, {part, 1});
    } else {
        const Run before{at->first, offset};
        at->first += offset;
        at->count -= offset;
        // The inner insert invalidates `at`, so the iterator it returns is used to place the part
        // after `before`.
        runs_.insert(runs_.insert(at, before) + 1, {part, 1});
    }
    ++size_;
}

void SheetOrder::JoinRuns() {
    std::size_t kept = 0;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        if (kept > 0 && runs_[kept - 1].first + runs_[kept - 1].count == runs_[r].first) {
            runs_[kept - 1].count += runs_[r].count;
        } else {
            // `kept` never exceeds r, so no run is overwritten before it is read.
            runs_[kept++] = runs_[r];
        }
    }
    runs_.resize(kept);
}

void SheetOrder::Move(int from, int to) {
    if (from < 0 || from >= size_ || to < 0 || to >= size_ || from == to) {
        return;
    }
    // `to` counts in the order without the part: Move(0, 2) on 0 1 2 3 gives 1 2 0 3.
    const std::int32_t part = At(from);
    Remove(from);
    Insert(to, part);
    JoinRuns();
}

}  // namespace Xlsx
