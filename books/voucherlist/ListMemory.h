#pragma once
// Memory of the voucher list's own, for what a list's read holds or sorts (the numbers of its
// lines, the fields a title click orders them by): taken from the system and given back to it
// whole when freed.  The C library keeps blocks of a size it has seen freed within its own heap,
// where a list read or sorted again would find the last one's still held by the process.
//
// MappedAllocator gives a std::vector such memory (MappedVector); RoomForOneMore makes room in
// one ahead of a push that must not fail.  For tests, InjectedShortages makes the system refuse
// what a list's read or sort asks for.

#include <algorithm>
#include <cstddef>
#include <vector>

#include <QString>

namespace ScPz1 {

// For tests: shortages a list's read or sort meets as if the system had them.  `memory`: no
// memory of the list's own is given (MapListMemory); `thread`: the totals' thread cannot start;
// `memoryBeside`: the totals' thread finds no memory.  Set them before the read.
struct Shortages {
    bool memory = false;
    bool thread = false;
    bool memoryBeside = false;
};
Shortages& InjectedShortages();

// The reason a list's read (`sorting` false) or sort gives when the system has too little memory
// for it, in the words of every work the system cannot give memory (core/base/WorkThread.h).
QString NoMemoryText(bool sorting);

// `bytes` of memory of the list's own, zeros; throws std::bad_alloc when the system gives none.
void* MapListMemory(size_t bytes);
// Gives back what MapListMemory gave, of the same size.
void UnmapListMemory(void* at, size_t bytes);

template <typename T>
struct MappedAllocator {
    using value_type = T;
    MappedAllocator() = default;
    template <typename U>
    explicit MappedAllocator(const MappedAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(MapListMemory(n * sizeof(T))); }
    void deallocate(T* at, size_t n) { UnmapListMemory(at, n * sizeof(T)); }
    bool operator==(const MappedAllocator&) const { return true; }
};
template <typename T>
using MappedVector = std::vector<T, MappedAllocator<T>>;

// Room for one more element, growing by a page at first and then by doubling (each growth maps
// memory anew), so that a push that follows cannot fail.
template <typename T>
void RoomForOneMore(MappedVector<T>& v) {
    if (v.size() == v.capacity()) {
        v.reserve(std::max(v.capacity() * 2, size_t{4096} / sizeof(T)));
    }
}

}  // namespace ScPz1
