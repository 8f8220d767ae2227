#pragma once
// What the ledger window benchmarks share: the clicks of a window that read a ledger, each timed
// with its parts on the same run (the ledger's read inside the click, the window's own
// LedgerReadMs; the rest of the click's handler; the grid painted), and the median click printed
// with the parts of its run, so that they add up to it.

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/BenchTiming.h"
#include "books/ledgers/BookWindowCommon.h"
#include "books/toolkit/BookGridWidget.h"

struct LedgerClicks {
    std::vector<double> whole, read, handler, paint;

    // Runs `click` (a click of `w` that reads a ledger), then paints the grid.
    void Time(BookWindowCommon& w, const std::function<void()>& click) {
        const auto start = std::chrono::steady_clock::now();
        click();
        const double handled = BenchTiming::Ms(start);
        w.StringGrid1->repaint();
        whole.push_back(BenchTiming::Ms(start));
        read.push_back(w.LedgerReadMs);
        handler.push_back(handled - w.LedgerReadMs);
        paint.push_back(whole.back() - handled);
    }

    // The median click and the parts of its run.
    void Print() const {
        const size_t m = BenchTiming::MedianRun(whole);
        std::printf("  click: query, grid filled, painted      %8.1f ms, in its run:\n", whole[m]);
        std::printf("    the ledger read (query, rows into memory) %8.1f ms\n", read[m]);
        std::printf("    the rest of the handler (grid, lists)     %8.1f ms\n", handler[m]);
        std::printf("    the grid painted                          %8.1f ms\n", paint[m]);
    }
};
