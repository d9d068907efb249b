#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace cofferly {

// Zeroes memory that held key material or decrypted secrets. The stores go through a volatile
// pointer and are followed by a compiler barrier, so they are not dropped as dead stores just
// because the memory is released right afterwards.
void SecureWipe(void* data, std::size_t size);

// Zeroes the string's whole buffer (its capacity, not only its size) and leaves it empty.
void SecureWipe(std::string& text);

// Allocator that wipes every block before returning it to the heap, so a container of secrets
// leaves nothing behind when it grows or is destroyed.
template <typename T> class WipingAllocator {
public:
    using value_type = T;

    WipingAllocator() noexcept = default;
    template <typename U> WipingAllocator(const WipingAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept {
        SecureWipe(block, count * sizeof(T));
        ::operator delete(block);
    }

    template <typename U> bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
};

// Bytes of decrypted secrets; wiped when the vector releases its storage.
using SecureBytes = std::vector<unsigned char, WipingAllocator<unsigned char>>;

} // namespace cofferly
