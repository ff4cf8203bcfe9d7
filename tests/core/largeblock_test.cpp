// Large blocks: every byte usable, aligned, and given back whole.
#include "core/LargeBlock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <vector>

namespace {

TEST(LargeBlock, EverySizeIsWholeAlignedAndWritable)
{
    const std::size_t mib = std::size_t(1) << 20;
    for (const std::size_t bytes :
         {std::size_t(0), std::size_t(1), std::size_t(4095), 2 * mib - 1, 2 * mib, 2 * mib + 1, 5 * mib + 12345}) {
        SCOPED_TRACE(bytes);
        LargeArray<unsigned char> block = makeLargeArray<unsigned char>(bytes);
        ASSERT_NE(block.get(), nullptr);
        const auto address = reinterpret_cast<std::uintptr_t>(block.get());
        EXPECT_EQ(address % alignof(std::max_align_t), 0u);
        if (bytes >= kLargeBlockBytes) {
            EXPECT_EQ(address % kLargeBlockBytes, 0u) << "huge pages need a 2 MiB boundary";
        }
        // The first and the last byte and a pattern across all of them.
        for (std::size_t i = 0; i < bytes; ++i)
            block[i] = static_cast<unsigned char>(i * 7 + 1);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            wrong += block[i] != static_cast<unsigned char>(i * 7 + 1);
        EXPECT_EQ(wrong, 0u);
    }
}

// The process's address space in kB, as the kernel counts it.
long long addressSpaceKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Blocks made and freed in turn leave nothing mapped: a thousand 16 MiB
// blocks kept by mistake would add 16 GiB to the address space.
TEST(LargeBlock, FreedBlocksAreGivenBack)
{
    const long long before = addressSpaceKb();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 1000; ++i) {
        LargeArray<char> block = makeLargeArray<char>(kLargeBlockBytes * 8);
        block[0] = 1;
        block[kLargeBlockBytes * 8 - 1] = 2;
    }
    EXPECT_LT(addressSpaceKb() - before, 64 * 1024);
}

// A block freed just before the next is made lends it its pages, cut to
// size, as a document's lines do to the sort that follows the load.
TEST(LargeBlock, AFreedBlockIsReusedForTheNextThatFits)
{
    const std::size_t mib = std::size_t(1) << 20;
    void* first = allocateLarge(20 * mib);
    static_cast<char*>(first)[20 * mib - 1] = 1;
    freeLarge(first, 20 * mib);
    const long long kept = addressSpaceKb();
    // No other test frees a block this large that the bound lets be kept.
    void* second = allocateLarge(18 * mib);
    EXPECT_EQ(second, first);
    EXPECT_LT(addressSpaceKb(), kept - 1024) << "the 2 MiB not needed go back";
    static_cast<char*>(second)[18 * mib - 1] = 2;
    freeLarge(second, 18 * mib);
}

// What is kept for reuse stays within its bound, however much was freed,
// and a block larger than the bound is never kept.
TEST(LargeBlock, KeptBlocksStayWithinTheirBound)
{
    const long long before = addressSpaceKb();
    std::vector<LargeArray<char>> blocks;
    for (int i = 0; i < 12; ++i)
        blocks.push_back(makeLargeArray<char>(kLargeBlockBytes * (1 + i % 4)));
    blocks.push_back(makeLargeArray<char>(kKeptLargeBytes + kLargeBlockBytes));
    blocks.clear();
    EXPECT_LE(addressSpaceKb() - before, (long long)(kKeptLargeBytes / 1024));
}

// Pages asked for ahead arrive on their own, and what was written before
// stays as it was.
TEST(LargeBlock, PrefaultedPagesArriveAndKeepTheirContent)
{
    const std::size_t bytes = std::size_t(24) << 20;
    auto* block = static_cast<unsigned char*>(allocateLarge(bytes));
    block[0] = 7;
    block[bytes - 1] = 9;
    prefaultLarge(block, bytes);
    const std::size_t pages = bytes / 4096;
    std::vector<unsigned char> resident(pages);
    auto allResident = [&] {
        if (mincore(block, bytes, resident.data()) != 0)
            return false;
        return std::all_of(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
    };
    QElapsedTimer waited;
    waited.start();
    while (!allResident() && waited.elapsed() < 20000)
        QThread::msleep(5);
    EXPECT_TRUE(allResident()) << "no page was written, yet all must be there";
    EXPECT_EQ(block[0], 7);
    EXPECT_EQ(block[bytes - 1], 9);
    EXPECT_EQ(block[bytes / 2], 0);
    freeLarge(block, bytes);
}

// Blocks may go back while their pages are still being asked for, whole or
// cut to a smaller block, and what is written meanwhile stays written.
TEST(LargeBlock, BlocksGoBackSafelyWhilePrefaulting)
{
    int wrong = 0;
    for (int i = 0; i < 200; ++i) {
        const std::size_t bytes = kLargeBlockBytes * std::size_t(4 + i % 13);
        auto* block = static_cast<unsigned char*>(allocateLarge(bytes));
        prefaultLarge(block, bytes);
        for (std::size_t at = 0; at < bytes; at += kLargeBlockBytes / 2)
            block[at] = static_cast<unsigned char>(i + at / kLargeBlockBytes);
        for (std::size_t at = 0; at < bytes; at += kLargeBlockBytes / 2)
            wrong += block[at] != static_cast<unsigned char>(i + at / kLargeBlockBytes);
        freeLarge(block, bytes);
    }
    EXPECT_EQ(wrong, 0);
}

// The unused end of a block goes back, also while it is being prefaulted:
// the pages from the first whole 2 MiB past what is used are no longer
// resident, the block stays writable whole, and what is used keeps its content.
TEST(LargeBlock, TheUnusedEndGoesBackAndTheRestStays)
{
    const std::size_t bytes = kLargeBlockBytes * 6;
    const std::size_t used = kLargeBlockBytes * 2 + 100; // up to the end of the third piece is kept
    auto* block = static_cast<unsigned char*>(allocateLarge(bytes));
    prefaultLarge(block, bytes);
    std::memset(block, 5, bytes);
    releaseLargeTail(block, bytes, used);
    const std::size_t pages = bytes / 4096, keptPages = 3 * kLargeBlockBytes / 4096;
    std::vector<unsigned char> resident(pages);
    ASSERT_EQ(mincore(block, bytes, resident.data()), 0);
    EXPECT_EQ(std::count_if(resident.begin() + std::ptrdiff_t(keptPages), resident.end(),
                            [](unsigned char r) { return (r & 1) != 0; }),
              0);
    EXPECT_TRUE(std::all_of(block, block + 3 * kLargeBlockBytes, [](unsigned char b) { return b == 5; }));
    EXPECT_EQ(block[3 * kLargeBlockBytes], 0);
    block[bytes - 1] = 8;
    EXPECT_EQ(block[bytes - 1], 8);
    // A block used whole has nothing to give back.
    releaseLargeTail(block, bytes, bytes);
    EXPECT_EQ(block[bytes - 1], 8);
    freeLarge(block, bytes);
}

} // namespace
