#include "LargeBlock.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {
std::size_t mappedSize(std::size_t bytes) { return (bytes + kLargeBlockBytes - 1) & ~(kLargeBlockBytes - 1); }
} // namespace

void* allocateLarge(std::size_t bytes)
{
    if (bytes < kLargeBlockBytes) {
        void* block = std::malloc(bytes ? bytes : 1);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    // Map one huge page more than needed, then give back what lies before
    // the first 2 MiB boundary and after the block.
    const std::size_t size = mappedSize(bytes);
    void* mapped = mmap(nullptr, size + kLargeBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~std::uintptr_t(kLargeBlockBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t end = start + size + kLargeBlockBytes;
    if (end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    // Only advice: without huge pages the block works with small ones.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void freeLarge(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < kLargeBlockBytes)
        std::free(block);
    else
        munmap(block, mappedSize(bytes));
}
