#pragma once
// Memory for the list's large arrays (its items, their captions, the sort's
// buffers), which are written from start to end as soon as they are made.
// Blocks of 2 MiB and more are mapped straight from the kernel on a 2 MiB
// boundary and marked for transparent huge pages, where the kernel offers
// them: filling a million items then takes a few thousand page faults
// instead of tens of thousands, most of what a freshly started program pays
// beyond one that has run a while. Smaller blocks come from the heap.
#include <cstddef>
#include <memory>
#include <type_traits>

// The size at and above which a block is mapped for huge pages.
inline constexpr std::size_t kLargeBlockBytes = std::size_t(2) << 20;
// Freed blocks are kept for reuse up to this many bytes in all; larger
// ones go back to the kernel at once.
inline constexpr std::size_t kKeptLargeBytes = std::size_t(32) << 20;

// `bytes` of uninitialised memory (a reused block holds what it held), aligned
// for any type; throws std::bad_alloc.
void* allocateLarge(std::size_t bytes);
void freeLarge(void* block, std::size_t bytes) noexcept;
// Has the pages of a block from allocateLarge (`bytes` as allocated) faulted
// in on another thread, ahead of the program writing them: for blocks it
// will fill. Does nothing for small blocks; safe to free the block at any
// time, though not in a child forked meanwhile that has not called exec.
void prefaultLarge(void* block, std::size_t bytes);

// Gives the pages of a block from allocateLarge (`bytes` as allocated)
// beyond its first `used` bytes back to the kernel, as far as whole 2 MiB
// pieces go: for the unused end of a block reserved larger than it turned
// out to need. The block stays valid whole; a page written again comes
// back zeroed.
void releaseLargeTail(void* block, std::size_t bytes, std::size_t used) noexcept;

struct LargeBlockFree {
    std::size_t bytes = 0;
    void operator()(void* block) const noexcept { freeLarge(block, bytes); }
};

template <class T>
using LargeArray = std::unique_ptr<T[], LargeBlockFree>;

// `count` elements, not initialised.
template <class T>
LargeArray<T> makeLargeArray(std::size_t count)
{
    static_assert(std::is_trivially_destructible_v<T>, "the block is freed without destroying its elements");
    const std::size_t bytes = count * sizeof(T);
    return LargeArray<T>(static_cast<T*>(allocateLarge(bytes)), LargeBlockFree{bytes});
}

// For a std::vector that may grow large: its buffer is a block as above.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count) { return static_cast<T*>(allocateLarge(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { freeLarge(block, count * sizeof(T)); }
    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};
