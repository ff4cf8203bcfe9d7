// The sort engine of the list: a stable sort on the items' keys, eight
// bytes at a time, with the comparison only where the keys say nothing.
#include "checklist/ListItems.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

using Keyed = ListItems::Keyed;

// The order of the items being sorted: their keys word by word, and the
// comparison where the keys say nothing.
struct KeyedOrder {
    const ListItems::Compare& compare;
    const ListItems::KeyOf& keyOf;
    // Told of every two neighbours of the result that compare equal; may be empty.
    std::function<void(const Keyed&, const Keyed&)> tied;
    // a and b carry their keys' word `word`; the words before it are equal.
    int operator()(const Keyed& a, const Keyed& b, int word) const
    {
        if (a.key != b.key)
            return a.key < b.key ? -1 : 1;
        if (a.exact() && b.exact())
            return 0;
        const ListItem* x = a.item();
        const ListItem* y = b.item();
        for (int w = word + 1; w < ListItems::kKeyWords && keyOf; ++w) {
            const ListSortKey kx = keyOf(x, w), ky = keyOf(y, w);
            if (kx.bits != ky.bits)
                return kx.bits < ky.bits ? -1 : 1;
            if (kx.exact && ky.exact)
                return 0;
        }
        return compare(x, y);
    }
};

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
void sortByKey(Keyed* v, Keyed* buffer, std::size_t n, int word, const KeyedOrder& order)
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
            if (word + 1 < ListItems::kKeyWords && order.keyOf) {
                for (std::size_t i = lo; i < hi; ++i) {
                    prefetchItemsAhead(i, hi, [v](std::size_t j) { return v[j].item(); });
                    const ListSortKey k = order.keyOf(v[i].item(), word + 1);
                    v[i] = Keyed(k.bits, v[i].item(), k.exact);
                }
                sortByKey(v + lo, buffer + lo, hi - lo, word + 1, order);
            } else {
                mergeSort(v + lo, buffer + lo, hi - lo, [&order](const Keyed& a, const Keyed& b) {
                    return order.compare(a.item(), b.item()) < 0;
                });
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

void ListItems::sortSpace(std::size_t n)
{
    if (m_sortCapacity >= n)
        return;
    m_sortItems.reset();
    m_sortBuffer.reset();
    m_sortItems = makeLargeArray<Keyed>(n);
    m_sortBuffer = makeLargeArray<Keyed>(n);
    m_sortCapacity = n;
    // The buffer is first written once the keys are read.
    prefaultLarge(m_sortBuffer.get(), n * sizeof(Keyed));
}

// Stable sort. A list already in order is found so in the pass that reads
// the keys, which fetches the items and their captions ahead; any other
// order goes through the bucket sort. Returns whether the order changed.
// A sort in caption order (the stamp of alphabetical order) also marks the
// items whose captions tie, found where they meet as neighbours.
bool ListItems::sortItems(const Compare& compare, const KeyOf& keyOf, int stamp)
{
    const std::size_t n = m_items.size();
    const bool byCaption = stamp == int(SortMode::Alphabetical);
    // Sorted into groups straight from caption order, the list keeps that
    // order beside the groups (see Ordered).
    const bool intoGroups = (stamp == int(SortMode::CheckedFirst) || stamp == int(SortMode::UncheckedFirst))
                         && m_sortedStamp == int(SortMode::Alphabetical) && m_tiesMarked;
    if (n < 2 && byCaption) {
        m_tiesMarked = true;
        m_captionTies.clear();
    }
    // Nothing changed since the last sort in this order.
    if (n < 2 || (stamp >= 0 && stamp == m_sortedStamp))
        return false;
    m_byCaptionSorted = false;
    m_sortedStamp = stamp;
    sortSpace(n);
    Keyed* v = m_sortItems.get();
    Keyed* buffer = m_sortBuffer.get();
    if (byCaption)
        m_captionTies.clear();
    const auto tied = [this, v](const Keyed& a, const Keyed& b) {
        a.item()->m_twin = true;
        b.item()->m_twin = true;
        m_captionTies.push_back(int(&a - v));
        m_captionTies.push_back(int(&b - v));
    };
    const KeyedOrder order{compare, keyOf, byCaption ? std::function<void(const Keyed&, const Keyed&)>(tied) : nullptr};
    if (intoGroups)
        spareFor(n);
    const int captionSlot = m_rowSlot ^ 1;
    bool sorted = true;
    for (std::size_t i = 0; i < n; ++i) {
        // Neighbours with equal first words compare their captions too.
        prefetchItemsAhead(i, n, [this](std::size_t j) { return m_items[j]; });
        ListItem* item = m_items[i];
        const Key k = keyOf ? keyOf(item, 0) : Key{};
        v[i] = Keyed(k.bits, item, k.exact);
        if (intoGroups) {
            m_byCaption[i] = item;
            item->m_row[captionSlot] = int(i);
        }
        if (sorted && i > 0) {
            const int c = order(v[i - 1], v[i], 0);
            if (c > 0)
                sorted = false;
            else if (c == 0 && byCaption)
                tied(v[i - 1], v[i]);
        }
    }
    if (!sorted) {
        // The ties noted so far stood at rows the sort now changes; it notes them all again.
        if (byCaption)
            m_captionTies.clear();
        sortByKey(v, buffer, n, 0, order);
        for (std::size_t i = 0; i < n; ++i)
            m_items[i] = v[i].item();
        m_orderMode = -1; // until the caller says which order this is
        dropCaptionOrder();
    }
    if (byCaption)
        m_tiesMarked = true;
    if (intoGroups) {
        m_captionRows = {};
        m_byCaptionSorted = true;
    }
    return !sorted;
}

bool ListItems::Sort(const Compare& compare, const KeyOf& key) { return sortWith(compare, key, -1); }

bool ListItems::sortWith(const Compare& compare, const KeyOf& key, int stamp)
{
    if (!sortItems(compare, key, stamp))
        return false;
    m_shownRows.valid = false;
    if (Updating())
        m_dirty = true;
    else
        publish();
    return true;
}

bool ListItems::Sort() { return OnCompare && sortWith(OnCompare, OnSortKey, OnSortStamp ? OnSortStamp() : -1); }
