#include "core/db/SqliteHeap.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/db/SqliteCallback.h"

namespace DbDetail {

namespace {

// Each block carries its size in the 8 bytes before what SQLite gets (which keeps SQLite's
// 8-byte alignment).
constexpr std::size_t kHead = 8;

std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};
std::atomic<bool> installed{false};

void Count(std::int64_t change) noexcept {
    const std::int64_t now = held.fetch_add(change, std::memory_order_relaxed) + change;
    std::int64_t high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
}

std::int64_t SizeOf(void* p) noexcept {
    std::int64_t size;
    std::memcpy(&size, static_cast<char*>(p) - kHead, sizeof size);
    return size;
}

void* Allocate(int n) noexcept {
    if (n <= 0) {
        return nullptr;
    }
    char* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + kHead));
    if (block == nullptr) {
        return nullptr;
    }
    const std::int64_t size = n;
    std::memcpy(block, &size, sizeof size);
    Count(size);
    return block + kHead;
}

void Free(void* p) noexcept {
    if (p == nullptr) {
        return;
    }
    Count(-SizeOf(p));
    std::free(static_cast<char*>(p) - kHead);
}

void* Reallocate(void* p, int n) noexcept {
    if (n <= 0) {
        return nullptr;  // SQLite frees with Free, never by a size of 0
    }
    const std::int64_t before = SizeOf(p);
    char* block = static_cast<char*>(
        std::realloc(static_cast<char*>(p) - kHead, static_cast<std::size_t>(n) + kHead));
    if (block == nullptr) {
        return nullptr;  // p stays as it was
    }
    const std::int64_t size = n;
    std::memcpy(block, &size, sizeof size);
    Count(size - before);
    return block + kHead;
}

int Size(void* p) noexcept {
    return p == nullptr ? 0 : static_cast<int>(SizeOf(p));
}

int Roundup(int n) noexcept {
    return (n + 7) & ~7;
}

int Init(void*) noexcept {
    return SQLITE_OK;
}

void Shutdown(void*) noexcept {}

}  // namespace

bool InstallSqliteHeap() {
    using DbDetail::Caught;
    static const sqlite3_mem_methods methods = {
        Caught<Allocate>, Caught<Free>, Caught<Reallocate>, Caught<Size>,
        Caught<Roundup>,  Caught<Init>, Caught<Shutdown>,   nullptr};
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK) {
        return false;
    }
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    installed = true;
    return true;
}

bool SqliteHeapCounted() {
    return installed;
}

void SqliteHeapStatus(std::int64_t* now, std::int64_t* high, bool resetPeak) {
    if (!installed) {
        sqlite3_int64 n = 0;
        sqlite3_int64 h = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &n, &h, resetPeak ? 1 : 0);
        *now = n;
        *high = h;
        return;
    }
    *now = held.load(std::memory_order_relaxed);
    *high = std::max(peak.load(std::memory_order_relaxed), *now);
    if (resetPeak) {
        peak.store(*now, std::memory_order_relaxed);
    }
}

}  // namespace DbDetail
