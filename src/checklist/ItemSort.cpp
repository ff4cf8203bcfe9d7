#include "checklist/ItemSort.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Keyed = ItemSort::Keyed;

// Stable merge sort of v[0, n) by the comparison `less`, through buffer; the
// result ends in v.
template <typename Less>
void mergeSort(Keyed* v, Keyed* buffer, std::size_t n, const Less& less)
{
    constexpr std::size_t kRun = 24;
    for (std::size_t start = 0; start < n; start += kRun) { // insertion into short runs
        Keyed* run = v + start;
        const std::size_t m = std::min(kRun, n - start);
        for (std::size_t i = 1; i < m; ++i) {
            const Keyed x = run[i];
            std::size_t j = i;
            for (; j > 0 && less(x, run[j - 1]); --j)
                run[j] = run[j - 1];
            run[j] = x;
        }
    }
    // std::merge keeps equal items in their order, so the sort is stable.
    Keyed* from = v;
    Keyed* to = buffer;
    for (std::size_t width = kRun; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, less);
        }
        std::swap(from, to);
    }
    if (from != v)
        std::copy(from, from + n, v);
}

// Stable sort of v[0, n), whose items carry their keys' word `word` and
// agree on all words before it; the result ends in v. Large ranges are
// spread into buckets by the highest bits in which their words differ, so
// each bucket is sorted on its own while it still fits in the cache, and
// words that take only a few values (a check mark) cost a single pass.
// Items whose words are equal without both being exact go on to the next
// word, and after the last one to the comparison.
void sortByKey(Keyed* v, Keyed* buffer, std::size_t n, int word, const ItemSort::Order& order)
{
    if (n < 2)
        return;
    constexpr std::size_t kSmall = 2048;
    constexpr int kBits = 10;
    if (n <= kSmall) {
        mergeSort(v, buffer, n, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    } else {
        quint64 differ = 0;
        for (std::size_t i = 1; i < n; ++i)
            differ |= v[i].key ^ v[0].key;
        if (differ) {
            const int top = 63 - __builtin_clzll(differ);
            const int shift = std::max(0, top - kBits + 1);
            constexpr std::size_t kBuckets = std::size_t(1) << kBits;
            auto bucketOf = [shift](const Keyed& x) { return std::size_t(x.key >> shift) & (kBuckets - 1); };
            std::vector<std::size_t> start(kBuckets + 1, 0);
            for (std::size_t i = 0; i < n; ++i)
                ++start[bucketOf(v[i]) + 1];
            for (std::size_t b = 0; b < kBuckets; ++b)
                start[b + 1] += start[b];
            std::vector<std::size_t> next(start.begin(), start.end() - 1);
            for (std::size_t i = 0; i < n; ++i)
                buffer[next[bucketOf(v[i])]++] = v[i];
            std::copy(buffer, buffer + n, v);
            for (std::size_t b = 0; b < kBuckets; ++b)
                sortByKey(v + start[b], buffer + start[b], start[b + 1] - start[b], word, order);
            return;
        }
    }
    // Sorted by this word: runs of equal words that are not all exact are
    // told apart by what follows.
    for (std::size_t lo = 0; lo < n;) {
        std::size_t hi = lo + 1;
        bool exact = v[lo].exact();
        for (; hi < n && v[hi].key == v[lo].key; ++hi)
            exact &= v[hi].exact();
        if (hi - lo > 1 && exact && order.tied) {
            for (std::size_t i = lo + 1; i < hi; ++i)
                order.tied(v[i - 1], v[i]);
        } else if (hi - lo > 1 && !exact) {
            if (word + 1 < ItemSort::kKeyWords && order.keyOf) {
                for (std::size_t i = lo; i < hi; ++i) {
                    prefetchItemsAhead(i, hi, [v](std::size_t j) { return v[j].item(); });
                    const ListSortKey k = order.keyOf(v[i].item(), word + 1);
                    v[i] = Keyed(k.bits, v[i].item(), k.exact);
                }
                sortByKey(v + lo, buffer + lo, hi - lo, word + 1, order);
            } else {
                mergeSort(v + lo, buffer + lo, hi - lo,
                          [&order](const Keyed& a, const Keyed& b) { return order.compare(a.item(), b.item()) < 0; });
                if (order.tied)
                    for (std::size_t i = lo + 1; i < hi; ++i)
                        if (order.compare(v[i - 1].item(), v[i].item()) == 0)
                            order.tied(v[i - 1], v[i]);
            }
        }
        lo = hi;
    }
}

} // namespace

void ItemSort::reserve(std::size_t n)
{
    if (m_capacity >= n)
        return;
    m_items.reset();
    m_buffer.reset();
    m_items = makeLargeArray<Keyed>(n);
    m_buffer = makeLargeArray<Keyed>(n);
    m_capacity = n;
    // The buffer is first written once the keys are read.
    prefaultLarge(m_buffer.get(), n * sizeof(Keyed));
}

void ItemSort::sort(std::size_t n, const Order& order)
{
    Q_ASSERT(n <= m_capacity);
    sortByKey(m_items.get(), m_buffer.get(), n, 0, order);
}
