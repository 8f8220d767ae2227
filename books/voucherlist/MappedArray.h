#pragma once
// An array of plain values of a size fixed when made, in memory of the voucher list's own
// (ListMemory.h): zeros as the system gives it, given back whole when the array goes.  For the
// arrays a title click sorts through, as large as the list.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "books/voucherlist/ListMemory.h"

namespace ScPz1 {

template <typename T>
class MappedArray {
public:
    // Throws std::bad_alloc when the system gives no memory.
    explicit MappedArray(size_t size)
        : size_(size), at_(size > 0 ? static_cast<T*>(MapListMemory(size * sizeof(T))) : nullptr) {}
    ~MappedArray() {
        if (at_ != nullptr) {
            UnmapListMemory(at_, size_ * sizeof(T));
        }
    }
    MappedArray(const MappedArray&) = delete;
    MappedArray& operator=(const MappedArray&) = delete;
    void swap(MappedArray& other) noexcept {
        std::swap(size_, other.size_);
        std::swap(at_, other.at_);
    }
    size_t size() const { return size_; }
    T& operator[](size_t i) { return at_[i]; }
    const T& operator[](size_t i) const { return at_[i]; }
    T* begin() { return at_; }
    T* end() { return at_ + size_; }
    const T* begin() const { return at_; }
    const T* end() const { return at_ + size_; }

private:
    static_assert(std::is_trivially_copyable_v<T>);
    size_t size_ = 0;
    T* at_ = nullptr;
};

}  // namespace ScPz1
