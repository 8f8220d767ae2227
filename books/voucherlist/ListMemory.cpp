/*
 * Maps anonymous private pages for the list's numbers and sort arrays and unmaps them, turning a
 * refused mapping into std::bad_alloc.
 */
#include "books/voucherlist/ListMemory.h"

#include <sys/mman.h>

#include <new>

#include "core/base/WorkThread.h"

namespace ScPz1 {

QString NoMemoryText(bool sorting) {
    return WorkFailure(WorkFailure::Kind::Memory)
        .Text(sorting ? QStringLiteral("排序") : QStringLiteral("读取"));
}

Shortages& InjectedShortages() {
    static Shortages shortages;
    return shortages;
}

void* MapListMemory(size_t bytes) {
    // mmap reports failure as MAP_FAILED, not null, and fails for zero bytes too, so MappedArray
    // skips the call when its size is 0.
    void* at = InjectedShortages().memory ? MAP_FAILED
                                          : mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return at;
}

void UnmapListMemory(void* at, size_t bytes) {
    // A smaller size than was mapped would leave the remaining pages held.
    munmap(at, bytes);
}

}  // namespace ScPz1
