#include "core/LargeBlock.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <thread>

namespace {

std::size_t mappedSize(std::size_t bytes) { return (bytes + kLargeBlockBytes - 1) & ~(kLargeBlockBytes - 1); }

// Gives blocks their pages on a thread of its own, a huge page at a time,
// while the program goes on with its work. The pages of a block are only
// faulted in, never written, so what the block holds does not change.
class Prefaulter {
public:
    void add(void* start, std::size_t size)
    {
        try {
            std::lock_guard lock(m_mutex);
            if (!m_started) {
                std::thread([this] { run(); }).detach();
                m_started = true;
            }
            m_queue.push_back({static_cast<char*>(start), static_cast<char*>(start) + size});
        } catch (...) {
            return; // only a head start: the block works without it
        }
        m_wake.notify_one();
    }

    // Before [start, start + size) is given back to the kernel: no page of it
    // is asked for any more, and none is being asked for.
    void forget(void* start, std::size_t size) noexcept
    {
        char* const from = static_cast<char*>(start);
        char* const to = from + size;
        std::unique_lock lock(m_mutex);
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if (it->end <= from || it->start >= to) {
                ++it;
            } else if (it->start >= from && it->end <= to) {
                it = m_queue.erase(it);
            } else if (it->start < from && it->end <= to) {
                (it++)->end = from;
            } else if (it->start >= from) {
                (it++)->start = to;
            } else {
                it->end = from; // never happens with whole blocks and their tails; the rest is only a head start
                ++it;
            }
        }
        m_idle.wait(lock, [&] { return m_busy.end <= from || m_busy.start >= to; });
    }

private:
    struct Range {
        char* start = nullptr;
        char* end = nullptr;
    };

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            Range& next = m_queue.front();
            m_busy = {next.start, std::min(next.end, next.start + kLargeBlockBytes)};
            next.start = m_busy.end;
            if (next.start == next.end)
                m_queue.pop_front();
            lock.unlock();
            madvise(m_busy.start, std::size_t(m_busy.end - m_busy.start), MADV_POPULATE_WRITE);
            lock.lock();
            m_busy = {};
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<Range> m_queue;
    Range m_busy; // being faulted in
    bool m_started = false;
};

Prefaulter& prefaulter()
{
    static Prefaulter* instance = new Prefaulter; // its thread runs until the process ends
    return *instance;
}

// Gives back [start, start + size), which no one may ask pages of any more.
void unmap(void* start, std::size_t size)
{
    prefaulter().forget(start, size);
    munmap(start, size);
}

// Freed blocks kept for the next allocations that fit: a large list often
// frees one array just before it makes the next (a document's lines before
// the sort's buffers), and pages the program already has are far cheaper
// than fresh ones, which the kernel must find and zero first.
class KeptBlocks {
public:
    // A kept block of at least `size` bytes cut to `size`, or nullptr.
    void* take(std::size_t size)
    {
        std::lock_guard lock(m_mutex);
        std::size_t best = m_count;
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_blocks[i].size >= size && (best == m_count || m_blocks[i].size < m_blocks[best].size))
                best = i;
        if (best == m_count)
            return nullptr;
        const Block block = m_blocks[best];
        removeAt(best);
        if (block.size > size)
            unmap(static_cast<char*>(block.start) + size, block.size - size);
        return block.start;
    }

    // Keeps the block, giving back the oldest kept ones as needed; false
    // when it is too large to keep.
    bool keep(void* start, std::size_t size)
    {
        if (size > kKeptLargeBytes)
            return false;
        std::lock_guard lock(m_mutex);
        while (m_count > 0 && (m_count == m_blocks.size() || m_bytes + size > kKeptLargeBytes)) {
            unmap(m_blocks[0].start, m_blocks[0].size);
            removeAt(0);
        }
        m_blocks[m_count++] = {start, size};
        m_bytes += size;
        return true;
    }

private:
    struct Block {
        void* start;
        std::size_t size;
    };
    void removeAt(std::size_t i)
    {
        m_bytes -= m_blocks[i].size;
        for (; i + 1 < m_count; ++i)
            m_blocks[i] = m_blocks[i + 1];
        --m_count;
    }
    std::mutex m_mutex;
    std::array<Block, 8> m_blocks{};
    std::size_t m_count = 0;
    std::size_t m_bytes = 0;
};

KeptBlocks& keptBlocks()
{
    static KeptBlocks* kept = new KeptBlocks; // used until the last block is freed, never destroyed
    return *kept;
}

} // namespace

void* allocateLarge(std::size_t bytes)
{
    if (bytes < kLargeBlockBytes) {
        void* block = std::malloc(bytes ? bytes : 1);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    const std::size_t size = mappedSize(bytes);
    if (void* kept = keptBlocks().take(size))
        return kept;
    // Map one huge page more than needed, then give back what lies before
    // the first 2 MiB boundary and after the block.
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
    if (bytes < kLargeBlockBytes) {
        std::free(block);
        return;
    }
    const std::size_t size = mappedSize(bytes);
    if (!keptBlocks().keep(block, size))
        unmap(block, size);
}

void releaseLargeTail(void* block, std::size_t bytes, std::size_t used) noexcept
{
    if (!block || bytes < kLargeBlockBytes)
        return;
    // Whole blocks of kLargeBlockBytes only, so that no huge page is split.
    char* const from = static_cast<char*>(block) + mappedSize(used);
    char* const to = static_cast<char*>(block) + mappedSize(bytes);
    if (from >= to)
        return;
    prefaulter().forget(from, std::size_t(to - from));
    madvise(from, std::size_t(to - from), MADV_DONTNEED);
}

void prefaultLarge(void* block, std::size_t bytes)
{
    if (block && bytes >= kLargeBlockBytes)
        prefaulter().add(block, mappedSize(bytes));
}
