#pragma once
// SQLite's heap, counted by the database layer.
//
// SQLite counts the bytes it holds under one lock that every allocation of every thread takes;
// balances made by helper threads (MonthBalances.h) while the reader hands rows over queued on
// it.  The layer gives SQLite an allocator of its own that counts with atomic counters, and turns
// SQLite's count off.  Both are given before SQLite starts (before the first connection of the
// program opens); when something started SQLite before, SQLite keeps its own allocator and count
// and SqliteHeapStatus reads that.

#include <cstdint>

namespace DbDetail {

// Installs the counting allocator; false when SQLite has already started.  Called once, before
// the first connection opens.
bool InstallSqliteHeap();

// Whether SQLite allocates through the layer's counting allocator.
bool SqliteHeapCounted();

// The bytes SQLite holds now and the most it held since the peak was last reset; `resetPeak`
// then makes the peak the bytes held now.
void SqliteHeapStatus(std::int64_t* now, std::int64_t* peak, bool resetPeak);

}  // namespace DbDetail
