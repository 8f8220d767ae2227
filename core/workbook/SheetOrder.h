#pragma once
// The order of a streamed workbook's sheets: for each position the number of the sheet's part.
// Sheets are numbered as they are added and mostly stay where they were added, so the order is
// kept as runs of consecutive part numbers: a workbook of tens of thousands of sheets with one
// moved to the front is three runs, not a number per sheet.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Xlsx {

class SheetOrder {
public:
    int Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // Puts `part` after the last position.
    void Append(std::int32_t part);
    // The part at `index` (0 <= index < Size()).
    std::int32_t At(int index) const;
    // Takes the part at `from` out and puts it in at `to` (both 0 <= . < Size()).
    void Move(int from, int to);
    // Calls `each(index, part)` for every position in order.
    template <typename Each>
    void ForEach(Each each) const {
        int index = 0;
        for (const Run& run : runs_) {
            for (std::int32_t i = 0; i < run.count; ++i) {
                each(index++, run.first + i);
            }
        }
    }
    int Runs() const { return static_cast<int>(runs_.size()); }

private:
    struct Run {
        std::int32_t first;
        std::int32_t count;
    };
    // The run holding position `index`, and the position's offset in it.
    std::size_t RunOf(int index, std::int32_t* offset) const;
    void Insert(int index, std::int32_t part);
    void Remove(int index);
    void JoinRuns();

    std::vector<Run> runs_;
    int size_ = 0;
};

}  // namespace Xlsx
