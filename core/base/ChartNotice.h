#pragma once
// The notice that a window changed an account set's chart of accounts or its auxiliary items
// while another window works on the set: the pickers raise it after the chart window they
// opened was shown, and a window that keeps names or rows read from the chart (voucher entry)
// listens for it and hands it to what it keeps them in (its voucher document).  Nothing is
// stored: a notice reaches the listeners of the moment, in the order they began listening.

#include <functional>

enum class ChartChange {
    Accounts,  // the chart of accounts (kjkmGL) may have changed, and the rows that use it
    Items,     // the auxiliary items (fzkmGL) may have changed
};

// Listening lasts as long as this object (moved, it goes with the move).
class ChartChangeListening {
public:
    ChartChangeListening() = default;
    ~ChartChangeListening();
    ChartChangeListening(ChartChangeListening&& other) noexcept;
    ChartChangeListening& operator=(ChartChangeListening&& other) noexcept;
    ChartChangeListening(const ChartChangeListening&) = delete;
    ChartChangeListening& operator=(const ChartChangeListening&) = delete;

private:
    friend ChartChangeListening ListenForChartChanges(std::function<void(ChartChange)> listener);
    explicit ChartChangeListening(int id) : id_(id) {}

    int id_ = 0;
};

// Calls `listener` with every notice raised until the returned object ends.
[[nodiscard]] ChartChangeListening ListenForChartChanges(std::function<void(ChartChange)> listener);

// Tells every listener of the moment; a listener that stops listening meanwhile is not told.
void NotifyChartChanged(ChartChange change);
