// The shown order kept without sorting. A full re-sort sorts the list by
// caption (stable) and then by check mark (stable). Its result is a list in
// which each group of check marks is in caption order and items with equal
// captions keep the order they had; such a list sorts into itself. So once
// the list is known to be in that order, a change needs only the items it
// touched put in their places, and a change of mode only the groups moved.
#include "checklist/ListItems.h"

#include <algorithm>

namespace {

// Lists longer than this know only that their order is lost.
constexpr std::size_t kMaxDisplaced = 64;

// The group an item goes in: 0 first, 1 after.
int groupOf(SortMode mode, const ListItem* item)
{
    switch (mode) {
    case SortMode::Alphabetical:
        return 0;
    case SortMode::CheckedFirst:
        return item->Checked() ? 0 : 1;
    case SortMode::UncheckedFirst:
        return item->Checked() ? 1 : 0;
    }
    return 0;
}

} // namespace

void ListItems::displace(ListItem* item)
{
    if (m_orderMode < 0 || std::find(m_displaced.begin(), m_displaced.end(), item) != m_displaced.end())
        return;
    if (m_displaced.size() == kMaxDisplaced) {
        m_orderMode = -1;
        m_mergeAt = -1;
        m_displaced.clear();
        return;
    }
    m_displaced.push_back(item);
}

void ListItems::Ordered(SortMode mode)
{
    m_orderMode = int(mode);
    m_mergeAt = -1;
    m_displaced.clear();
}

int ListItems::compareCaptionsOf(const ListItem* a, const ListItem* b) const
{
    if (CaptionKey) {
        for (int word = 0; word < 2; ++word) {
            const ListSortKey ka = a->CaptionKey(word), kb = b->CaptionKey(word);
            if (ka.bits != kb.bits)
                return ka.bits < kb.bits ? -1 : 1;
            if (ka.exact && kb.exact)
                return 0;
        }
    }
    return compareCaptions(a->Text(), b->Text());
}

void ListItems::UncheckAll()
{
    if (m_checkedCount == 0)
        return;
    const SortMode was = SortMode(m_orderMode);
    const bool runs = m_orderMode >= 0 && m_displaced.empty() && m_mergeAt < 0 && was != SortMode::Alphabetical;
    // In a group order the checked items are one run and the rest another,
    // each in caption order: unchecked, the list sorts into their merge.
    int boundary = -1;
    if (runs) {
        const int checked = m_checkedCount;
        boundary = was == SortMode::CheckedFirst ? checked : Count() - checked;
    }
    const bool knownAlphabetical = m_orderMode == int(SortMode::Alphabetical) && m_mergeAt < 0;
    for (ListItem* item : m_items)
        item->m_checked = false;
    m_checkedCount = 0;
    m_sortedStamp = -1;
    if (runs) {
        m_mergeAt = boundary;
    } else if (!knownAlphabetical) {
        m_orderMode = -1;
        m_mergeAt = -1;
        m_displaced.clear();
    }
    if (Updating())
        m_touched = true;
    else if (Count() > 0)
        emit dataChanged(index(0), index(Count() - 1), {Qt::CheckStateRole});
}

// The new order is written into a spare list, kept for the next time, and
// each item is told its index on the way, while it is at hand anyway.
void ListItems::mergeRuns()
{
    // Equal captions keep their order: the first run's go first.
    const std::size_t n = m_items.size(), middle = std::size_t(m_mergeAt);
    m_spare.resize(n);
    std::size_t a = 0, b = middle, out = 0;
    while (a < middle && b < n) {
        prefetchItemsAhead(a, middle, [this](std::size_t j) { return m_items[j]; });
        prefetchItemsAhead(b, n, [this](std::size_t j) { return m_items[j]; });
        ListItem* next = compareCaptionsOf(m_items[b], m_items[a]) < 0 ? m_items[b++] : m_items[a++];
        next->m_index = int(out);
        m_spare[out++] = next;
    }
    for (; a < middle; ++a, ++out)
        (m_spare[out] = m_items[a])->m_index = int(out);
    for (; b < n; ++b, ++out)
        (m_spare[out] = m_items[b])->m_index = int(out);
    m_items.swap(m_spare);
    m_mergeAt = -1;
    m_orderMode = int(SortMode::Alphabetical); // all unchecked: every mode's order
    m_indexValid = true;
    m_shifts = 0;
}

void ListItems::regroup(SortMode from, SortMode to)
{
    // Either each group of alphabetical order keeps its order, or the
    // groups change places: the first group's size is known from the count
    // of checked items either way.
    const std::size_t n = m_items.size();
    const std::size_t checked = std::size_t(m_checkedCount);
    const std::size_t firstGroup = to == SortMode::CheckedFirst ? checked : n - checked;
    m_spare.resize(n);
    std::size_t first = 0, second = firstGroup;
    if (from == SortMode::Alphabetical) {
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 16 < n)
                __builtin_prefetch(m_items[i + 16]);
            ListItem* item = m_items[i];
            const std::size_t at = groupOf(to, item) == 0 ? first++ : second++;
            item->m_index = int(at);
            m_spare[at] = item;
        }
    } else {
        // The other group first, each as it was.
        const std::size_t wasFirst = n - firstGroup;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 16 < n)
                __builtin_prefetch(m_items[i + 16]);
            const std::size_t at = i < wasFirst ? i + firstGroup : i - wasFirst;
            m_items[i]->m_index = int(at);
            m_spare[at] = m_items[i];
        }
    }
    m_items.swap(m_spare);
    m_indexValid = true;
    m_shifts = 0;
}

void ListItems::placeDisplaced(SortMode mode)
{
    // What a full sort does with the list as it is: every item in its group,
    // in caption order, and among equal captions by where it stands now.
    // The items that did not change are in that order already; each changed
    // one is found its place among them by binary search.
    struct Moved {
        ListItem* item;
        int was;   // where it stands
        int group;
        int to;    // where it goes among the others
    };
    std::vector<Moved> moved;
    moved.reserve(m_displaced.size());
    for (ListItem* item : m_displaced)
        moved.push_back({item, item->Index(), groupOf(mode, item), 0});
    std::sort(moved.begin(), moved.end(), [](const Moved& a, const Moved& b) { return a.was < b.was; });
    const std::size_t k = moved.size();
    // The others, closed up.
    std::size_t out = std::size_t(moved.front().was);
    for (std::size_t i = out, next = 0; i < m_items.size(); ++i) {
        if (next < k && i == std::size_t(moved[next].was)) {
            ++next;
            continue;
        }
        m_items[out++] = m_items[i];
    }
    const int others = int(out);
    // Where the others stood before they closed up.
    const auto stood = [&moved, k](int i) {
        std::size_t before = 0;
        while (before < k && moved[before].was <= i + int(before))
            ++before;
        return i + int(before);
    };
    const auto begin = m_items.begin(), end = begin + others;
    const auto secondGroup = std::partition_point(begin, end, [mode](const ListItem* x) { return groupOf(mode, x) == 0; });
    for (Moved& m : moved) {
        const auto lo = m.group == 0 ? begin : secondGroup;
        const auto hi = m.group == 0 ? secondGroup : end;
        const auto at = std::partition_point(lo, hi, [&](ListItem* const& x) {
            const int c = compareCaptionsOf(x, m.item);
            return c < 0 || (c == 0 && stood(int(&x - &*begin)) < m.was);
        });
        m.to = int(at - begin);
    }
    std::sort(moved.begin(), moved.end(), [this](const Moved& a, const Moved& b) {
        if (a.to != b.to)
            return a.to < b.to;
        if (a.group != b.group)
            return a.group < b.group;
        const int c = compareCaptionsOf(a.item, b.item);
        return c != 0 ? c < 0 : a.was < b.was;
    });
    // Opened up again from the back, each changed item at its place.
    std::size_t write = m_items.size();
    std::size_t read = std::size_t(others);
    for (std::size_t j = k; j-- > 0;) {
        const std::size_t to = std::size_t(moved[j].to);
        while (read > to)
            m_items[--write] = m_items[--read];
        m_items[--write] = moved[j].item;
        moved[j].item->m_index = int(write);
    }
    m_displaced.clear();
    shifted(int(k));
}

bool ListItems::Reorder(SortMode mode)
{
    if (m_orderMode < 0 || (m_mergeAt >= 0 && !m_displaced.empty()))
        return false;
    const SortMode from = SortMode(m_orderMode);
    bool moved = false;
    if (m_mergeAt >= 0) {
        mergeRuns();
        moved = true;
    } else if (from != mode && !m_displaced.empty()) {
        // Where equal captions end up depends on both orders: not kept.
        return false;
    } else if (from != mode && m_checkedCount > 0 && m_checkedCount < Count()) {
        if (mode != SortMode::Alphabetical) {
            regroup(from, mode);
        } else {
            const int checked = m_checkedCount;
            m_mergeAt = from == SortMode::CheckedFirst ? checked : Count() - checked;
            mergeRuns();
        }
        moved = true;
    }
    m_orderMode = int(mode);
    if (!m_displaced.empty()) {
        placeDisplaced(mode);
        moved = true;
    }
    m_dirty |= moved;
    // The order OnCompare gives now, so closing the update does not check it again.
    m_sortedStamp = OnSortStamp ? OnSortStamp() : -1;
    if (m_dirty && !Updating())
        publish();
    return true;
}
