#include "checklist/ItemOrder.h"

#include <algorithm>
#include <array>
#include <exception>
#include <thread>
#include <unordered_map>
#include <utility>

namespace {

using Keyed = ItemSort::Keyed;

// The most threads a pass over the list takes: past a few, it is the
// memory that waits.
constexpr std::size_t kMostParts = 8;

// Calls work(part, begin, end) for `parts` consecutive parts of [0, n), each
// on a thread of its own but the last, which this thread takes; returns once
// all are done, throwing what any of them threw.
template <class Work>
void inParts(std::size_t n, std::size_t parts, const Work& work)
{
    if (parts <= 1) {
        work(std::size_t(0), std::size_t(0), n);
        return;
    }
    std::vector<std::exception_ptr> failed(parts);
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    const auto run = [&](std::size_t part) {
        try {
            work(part, n * part / parts, n * (part + 1) / parts);
        } catch (...) {
            failed[part] = std::current_exception();
        }
    };
    for (std::size_t part = 0; part + 1 < parts; ++part)
        threads.emplace_back(run, part);
    run(parts - 1);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& e : failed)
        if (e)
            std::rethrow_exception(e);
}

} // namespace

// Up to a million items a pass takes a few milliseconds on one thread,
// which is then not kept waiting for others the system may be slow to run.
std::size_t ItemOrder::s_partLength = std::size_t(1) << 20;

std::size_t ItemOrder::partsFor(std::size_t n)
{
    static const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(n / s_partLength, std::size_t(1), std::min(threads, kMostParts));
}

void ItemOrder::displace(ListItem* item)
{
    if (m_orderMode < 0 || std::find(m_displaced.begin(), m_displaced.end(), item) != m_displaced.end())
        return;
    if (m_displaced.size() == kMaxDisplaced) {
        m_orderMode = -1;
        m_mergeAt = -1;
        m_displaced.clear();
        dropCaptionOrder();
        return;
    }
    m_displaced.push_back(item);
    m_displacedUntied = true;
}

// The displaced items count as in place from now on: where no sort by
// caption compared theirs with the others since they changed, their equals
// are not known. Left displaced, they are placed, ties and all, later.
void ItemOrder::untieDisplaced()
{
    if (!m_displaced.empty() && m_displacedUntied)
        m_tiesMarked = false;
    m_displaced.clear();
}

// The spare list becomes the list: it keeps the room an insert needs, so
// the first one after a regrouping does not move every item to grow.
void ItemOrder::spareFor(std::size_t n)
{
    if (m_byCaption.capacity() < n)
        m_byCaption.reserve(n + n / 8 + 256);
    m_byCaption.resize(n);
}

void ItemOrder::ordered(SortMode mode, bool keyed)
{
    m_keyed = keyed;
    m_mergeAt = -1;
    untieDisplaced();
    dropCaptionOrder();
    if (m_byCaptionSorted && m_sortedStamp == int(mode) && m_tiesMarked && mode != SortMode::Alphabetical) {
        // Sorted into these groups from caption order, which is kept, with
        // its equal captions in the groups' order.
        m_byCaptionKept = true;
        std::vector<int> twins;
        twins.reserve(m_captionTies.size());
        for (const int row : m_captionTies)
            twins.push_back(twinAt(row, groupOf(mode, m_byCaption[std::size_t(row)]) == 0));
        partitionTies(std::move(twins), mode);
    }
    m_byCaptionSorted = false;
    setOrderMode(mode);
}

int ItemOrder::compareCaptionsOf(const ListItem* a, const ListItem* b) const
{
    if (m_keyed) {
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

std::vector<int> ItemOrder::displacedRows() const
{
    std::vector<int> rows;
    rows.reserve(m_displaced.size());
    for (const ListItem* item : m_displaced)
        rows.push_back(rowOf(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The row of the `other`-th item that is not displaced.
int ItemOrder::rowOfOther(int other, const std::vector<int>& displacedRows) const
{
    std::size_t before = 0;
    while (before < displacedRows.size() && displacedRows[before] <= other + int(before))
        ++before;
    return other + int(before);
}

// In a group order, the row from which on the items in place are in the
// second group.
int ItemOrder::groupsBoundary() const
{
    const std::vector<int> rows = displacedRows();
    const int grouped = groupedChecked();
    const int others = int(m_items.size()) - int(rows.size());
    const int firstGroup = m_orderMode == int(SortMode::CheckedFirst) ? grouped : others - grouped;
    return firstGroup == 0 ? 0 : rowOfOther(firstGroup - 1, rows) + 1;
}

// The checked items that are in their group.
int ItemOrder::groupedChecked() const
{
    int grouped = m_checkedCount;
    for (const ListItem* item : m_displaced)
        grouped -= item->m_checked ? 1 : 0;
    return grouped;
}

// The checked items in display order, each unchecked on the way when
// `clear`. In a group order they are found without reading the others
// (but to clear them); otherwise every item is read, for its mark only.
// The rows read whole are read in parts on several threads, each part's
// finds kept apart and joined in order.
std::vector<ListItem*> ItemOrder::collectChecked(bool clear) const
{
    std::vector<ListItem*> found;
    if (m_checkedCount == 0)
        return found;
    found.reserve(std::size_t(m_checkedCount));
    const auto scan = [&](std::size_t lo, std::size_t hi) {
        const std::size_t parts = partsFor(hi - lo);
        std::vector<std::vector<ListItem*>> inPart(parts);
        inParts(hi - lo, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
            std::vector<ListItem*>& here = parts == 1 ? found : inPart[part];
            for (std::size_t i = lo + begin; i < lo + end; ++i) {
                if (i + 32 < lo + end)
                    __builtin_prefetch(m_items[i + 32], 1);
                if (ListItem* item = m_items[i]; item->m_checked) {
                    here.push_back(item);
                    if (clear)
                        item->m_checked = false;
                }
            }
        });
        if (parts > 1)
            for (const std::vector<ListItem*>& here : inPart)
                found.insert(found.end(), here.begin(), here.end());
    };
    const int n = int(m_items.size());
    const bool checkedFirst = m_orderMode == int(SortMode::CheckedFirst);
    const bool groups = m_mergeAt < 0 && (checkedFirst || m_orderMode == int(SortMode::UncheckedFirst));
    const int grouped = groups || m_mergeAt >= 0 ? groupedChecked() : 0;
    if (!groups && (m_mergeAt < 0 || grouped > 0)) {
        scan(0, m_items.size());
        return found;
    }
    // The checked items in their group fill rows [lo, hi), but for the
    // displaced ones among them; displaced items are looked at one by one.
    const std::vector<int> rows = displacedRows();
    const int others = n - int(rows.size());
    int lo = 0, hi = 0;
    if (grouped > 0 && checkedFirst) {
        hi = rowOfOther(grouped - 1, rows) + 1;
    } else if (grouped > 0) {
        lo = rowOfOther(others - grouped, rows);
        hi = n;
    }
    std::size_t d = 0;
    const auto displacedBefore = [&](int row) {
        for (; d < rows.size() && rows[d] < row; ++d) {
            if (ListItem* item = m_items[std::size_t(rows[d])]; item->m_checked) {
                found.push_back(item);
                if (clear)
                    item->m_checked = false;
            }
        }
    };
    displacedBefore(lo);
    if (clear) {
        // Each item is written anyway: its mark tells.
        scan(std::size_t(lo), std::size_t(hi));
        d = std::size_t(std::lower_bound(rows.begin(), rows.end(), hi) - rows.begin());
    } else {
        for (int row = lo; row < hi; ++row) {
            if (d < rows.size() && rows[d] == row) {
                if (ListItem* item = m_items[std::size_t(row)]; item->m_checked)
                    found.push_back(item);
                ++d;
            } else {
                found.push_back(m_items[std::size_t(row)]);
            }
        }
    }
    displacedBefore(n);
    return found;
}

std::vector<ListItem*> ItemOrder::checkedItems() const { return collectChecked(false); }

std::vector<ListItem*> ItemOrder::uncheckAll()
{
    std::vector<ListItem*> cleared;
    if (m_checkedCount == 0)
        return cleared;
    // In a group order the items in place are a run of each group, in
    // caption order: unchecked, the list sorts into their merge (with the
    // displaced items put in their places on the way).
    int boundary = m_mergeAt;
    const bool inGroups = m_orderMode == int(SortMode::CheckedFirst) || m_orderMode == int(SortMode::UncheckedFirst);
    // Changed items not yet in place, none with an equal caption, go to
    // their places first (see reorder): the kept caption order then stays
    // the merge's result, and a million items need no merge.
    if (m_mergeAt < 0 && inGroups && m_byCaptionKept && !m_displaced.empty() && !displacedHaveEquals())
        placeDisplaced(SortMode(m_orderMode));
    if (m_mergeAt < 0 && inGroups)
        boundary = groupsBoundary();
    const bool knownAlphabetical = m_orderMode == int(SortMode::Alphabetical) && m_mergeAt < 0;
    // Found and cleared in one pass: a second would read every item again.
    cleared = collectChecked(true);
    m_checkedCount = 0;
    m_sortedStamp = -1;
    if (boundary >= 0) {
        // The kept caption order, if any, is the merge's result already.
        m_mergeAt = boundary;
    } else if (!knownAlphabetical) {
        m_orderMode = -1;
        m_mergeAt = -1;
        m_displaced.clear();
        dropCaptionOrder();
    }
    return cleared;
}

// The new order is written into a spare list, kept for the next time, and
// each item is told its index on the way. The merge reads the items' keys
// from a copy in row order, made in one pass: going to a million items
// scattered in memory for each comparison is what takes the time.
void ItemOrder::mergeRuns()
{
    const std::size_t n = m_items.size(), middle = std::size_t(m_mergeAt);
    dropCaptionOrder(); // built over
    m_sort.reserve(n);
    // Row by row: the first key word with the item, whose lowest two bits
    // tell whether each word is exact; the second word with the caption's
    // text, so that it can be fetched ahead without waiting for the item.
    Keyed* word0 = m_sort.items();
    Keyed* word1 = m_sort.spare();
    static_assert(alignof(ListItem) >= 4, "two flags ride in an item's address");
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 16 < n)
            __builtin_prefetch(m_items[i + 16]);
        ListItem* item = m_items[i];
        word0[i].key = item->m_captionKey[0];
        word0[i].tagged = reinterpret_cast<quintptr>(item) | quintptr(item->m_captionKeyExact0)
                        | quintptr(item->m_captionKeyExact1) << 1;
        word1[i].key = item->m_captionKey[1];
        word1[i].tagged = reinterpret_cast<quintptr>(item->m_textData);
    }
    const auto itemAt = [word0](std::size_t row) {
        return reinterpret_cast<ListItem*>(word0[row].tagged & ~quintptr(3));
    };
    const auto exact = [word0](std::size_t row, int word) { return (word0[row].tagged >> word) & 1; };
    const auto fetchText = [word1](std::size_t row) {
        __builtin_prefetch(reinterpret_cast<const void*>(word1[row].tagged));
    };
    const bool keyed = m_keyed;
    // compareCaptionsOf, by rows.
    const auto compareRows = [&](std::size_t x, std::size_t y) {
        if (keyed) {
            if (word0[x].key != word0[y].key)
                return word0[x].key < word0[y].key ? -1 : 1;
            if (exact(x, 0) && exact(y, 0))
                return 0;
            if (word1[x].key != word1[y].key)
                return word1[x].key < word1[y].key ? -1 : 1;
            if (exact(x, 1) && exact(y, 1))
                return 0;
        }
        return compareCaptions(itemAt(x)->Text(), itemAt(y)->Text());
    };
    // The displaced items are a third run, in caption order and among equal
    // captions by row, as are the others: the rows they stood in before the
    // merge decide between equal captions of all three.
    const std::vector<int> rows = displacedRows();
    std::vector<std::size_t> strays(rows.begin(), rows.end());
    std::stable_sort(strays.begin(), strays.end(), [&](std::size_t x, std::size_t y) { return compareRows(x, y) < 0; });
    // Past the displaced rows from `at` on; `d` is the first displaced row not before `at`.
    const auto skip = [&rows](std::size_t at, std::size_t end, std::size_t& d) {
        while (at < end && d < rows.size() && std::size_t(rows[d]) == at) {
            ++at;
            ++d;
        }
        return at;
    };
    std::size_t da = 0, db = std::size_t(std::lower_bound(rows.begin(), rows.end(), int(middle)) - rows.begin());
    std::size_t a = skip(0, middle, da), b = skip(middle, n, db), s = 0, out = 0;
    spareFor(n);
    const int slot = m_rowSlot;
    const auto put = [&](std::size_t row) {
        ListItem* item = itemAt(row);
        item->m_row[slot] = int(out);
        m_byCaption[out++] = item;
    };
    while (a < middle || b < n) {
        // Equal captions keep their order: the first run's go first.
        const bool fromFirst = a < middle && (b == n || compareRows(b, a) >= 0);
        const std::size_t row = fromFirst ? a : b;
        if (s < strays.size()) {
            const int c = compareRows(strays[s], row);
            if (c < 0 || (c == 0 && strays[s] < row)) {
                put(strays[s++]);
                continue;
            }
        }
        put(row);
        if (fromFirst)
            a = skip(a + 1, middle, da);
        else
            b = skip(b + 1, n, db);
        // The items told their index next, and the captions compared where
        // the keys tie, fetched ahead in both runs.
        if (a + 16 < middle)
            __builtin_prefetch(itemAt(a + 16), 1);
        if (b + 16 < n)
            __builtin_prefetch(itemAt(b + 16), 1);
        if (a + 8 < middle)
            fetchText(a + 8);
        if (b + 8 < n)
            fetchText(b + 8);
    }
    while (s < strays.size())
        put(strays[s++]);
    m_items.swap(m_byCaption);
    m_mergeAt = -1;
    m_displaced.clear();
    m_orderMode = int(SortMode::Alphabetical);
    m_shownRows = {};
    // Equal captions among the displaced items are not looked for.
    if (!strays.empty())
        m_tiesMarked = false;
}

void ItemOrder::regroup(SortMode from, SortMode to)
{
    // Either each group of alphabetical order keeps its order, or the
    // groups change places: the first group's size is known from the count
    // of checked items either way. The items that may have an equal caption
    // are noted on the way, by their row in the caption order. Each pass
    // goes over the list in parts at once (see inParts), each noting its
    // own.
    const std::size_t n = m_items.size();
    const std::size_t checked = std::size_t(m_checkedCount);
    const std::size_t firstGroup = to == SortMode::CheckedFirst ? checked : n - checked;
    const std::size_t parts = partsFor(n);
    std::vector<std::vector<int>> noted(parts);
    std::vector<int> twins;
    if (from == SortMode::Alphabetical) {
        // The groups are built apart, with their rows in the other slot;
        // the alphabetical order stays, as the caption order. Each part's
        // items of the first group go after those of the parts before it.
        spareFor(n);
        std::vector<std::size_t> firsts(parts + 1, 0);
        // On one thread the first group simply starts at row 0.
        if (parts > 1)
            inParts(n, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
                std::size_t count = 0;
                for (std::size_t i = begin; i < end; ++i) {
                    if (i + 32 < end)
                        __builtin_prefetch(m_items[i + 32]);
                    count += groupOf(to, m_items[i]) == 0 ? 1 : 0;
                }
                firsts[part + 1] = count;
            });
        for (std::size_t part = 0; part < parts; ++part)
            firsts[part + 1] += firsts[part];
        const int slot = m_rowSlot ^ 1;
        const bool keep = m_tiesMarked;
        inParts(n, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
            std::size_t first = firsts[part], second = firstGroup + (begin - firsts[part]);
            std::vector<int>& twinsHere = noted[part];
            for (std::size_t i = begin; i < end; ++i) {
                if (i + 32 < end)
                    __builtin_prefetch(m_items[i + 32], 1);
                ListItem* item = m_items[i];
                const std::size_t at = groupOf(to, item) == 0 ? first++ : second++;
                item->m_row[slot] = int(at);
                m_byCaption[at] = item;
                if (keep && item->m_twin)
                    twinsHere.push_back(twinAt(int(i), at < firstGroup));
            }
        });
        // In row order already.
        twins = std::move(noted[0]);
        for (std::size_t part = 1; part < parts; ++part)
            twins.insert(twins.end(), noted[part].begin(), noted[part].end());
        m_items.swap(m_byCaption);
        m_rowSlot = slot;
        m_captionRows = m_shownRows;
        m_shownRows = {};
        m_byCaptionKept = keep;
    } else {
        // The other group first, each as it was.
        const std::size_t wasFirst = n - firstGroup;
        std::rotate(m_items.begin(), m_items.begin() + std::ptrdiff_t(wasFirst), m_items.end());
        const int slot = m_rowSlot;
        const bool kept = m_byCaptionKept;
        // The rows of the caption order are read where they were last
        // seen, or a few places around (see rowIn), each item's by the part
        // that has it; those not found are looked for afterwards (-1).
        if (kept && !m_captionRows.valid)
            renumber(m_byCaption, m_captionRows, slot ^ 1);
        const int captions = int(m_byCaption.size());
        const int shifts = m_captionRows.shifts;
        const auto captionRowSeen = [&](ListItem* item) {
            const int last = item->m_row[slot ^ 1];
            if (last >= 0 && last < captions && m_byCaption[std::size_t(last)] == item)
                return last;
            const int lo = std::max(0, last - shifts), hi = std::min(captions - 1, last + shifts);
            for (int row = lo; row <= hi; ++row) {
                if (m_byCaption[std::size_t(row)] == item) {
                    item->m_row[slot ^ 1] = row;
                    return row;
                }
            }
            return -1;
        };
        // Each part notes its marked items by group, each group's in caption
        // order; then finds their rows there, fetched ahead.
        std::vector<std::array<std::vector<ListItem*>, 2>> marked(parts);
        inParts(n, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                if (i + 32 < end)
                    __builtin_prefetch(m_items[i + 32], 1);
                ListItem* item = m_items[i];
                item->m_row[slot] = int(i);
                if (kept && item->m_twin)
                    marked[part][i < firstGroup ? 0 : 1].push_back(item);
            }
        });
        m_shownRows = {};
        std::vector<std::array<std::vector<int>, 2>> rows(parts);
        inParts(parts, parts, [&](std::size_t part, std::size_t, std::size_t) {
            for (int group = 0; group < 2; ++group) {
                const std::vector<ListItem*>& items = marked[part][std::size_t(group)];
                std::vector<int>& found = rows[part][std::size_t(group)];
                found.reserve(items.size());
                for (std::size_t j = 0; j < items.size(); ++j) {
                    if (j + 8 < items.size()) {
                        const int ahead = items[j + 8]->m_row[slot ^ 1];
                        if (ahead >= 0 && ahead < captions)
                            __builtin_prefetch(&m_byCaption[std::size_t(ahead)]);
                    }
                    const int row = captionRowSeen(items[j]);
                    found.push_back(row < 0 ? -1 : twinAt(row, group == 0));
                }
            }
        });
        // The rows not found where last seen, looked for now.
        std::vector<int> groupRows[2];
        for (std::size_t part = 0; part < parts; ++part) {
            for (int group = 0; group < 2; ++group) {
                const std::vector<int>& found = rows[part][std::size_t(group)];
                for (std::size_t j = 0; j < found.size(); ++j) {
                    const int row = found[j];
                    groupRows[group].push_back(
                        row >= 0 ? row : twinAt(captionRowOf(marked[part][std::size_t(group)][j]), group == 0));
                }
            }
        }
        twins.resize(groupRows[0].size() + groupRows[1].size());
        std::merge(groupRows[0].begin(), groupRows[0].end(), groupRows[1].begin(), groupRows[1].end(), twins.begin());
    }
    if (m_byCaptionKept)
        partitionTies(std::move(twins), to);
}

void ItemOrder::placeDisplaced(SortMode mode)
{
    // What a full sort does with the list as it is: every item in its group,
    // in caption order, and among equal captions by where it stands now.
    // The items that did not change are in that order already; each changed
    // one is found its place among them by binary search.
    struct Moved {
        ListItem* item;
        int was; // where it stands
        int group;
        int to; // where it goes among the others
    };
    std::vector<Moved> moved;
    moved.reserve(m_displaced.size());
    for (ListItem* item : m_displaced)
        moved.push_back({item, rowOf(item), groupOf(mode, item), 0});
    std::sort(moved.begin(), moved.end(), [](const Moved& a, const Moved& b) { return a.was < b.was; });
    const std::size_t k = moved.size();
    // The others, closed up a run at a time.
    std::size_t out = std::size_t(moved.front().was);
    for (std::size_t next = 0; next < k; ++next) {
        const std::size_t from = std::size_t(moved[next].was) + 1;
        const std::size_t end = next + 1 < k ? std::size_t(moved[next + 1].was) : m_items.size();
        std::copy(m_items.begin() + std::ptrdiff_t(from), m_items.begin() + std::ptrdiff_t(end),
                  m_items.begin() + std::ptrdiff_t(out));
        out += end - from;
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
    const auto secondGroup = std::partition_point(begin, end,
                                                  [mode](const ListItem* x) { return groupOf(mode, x) == 0; });
    for (Moved& m : moved) {
        const auto lo = m.group == 0 ? begin : secondGroup;
        const auto hi = m.group == 0 ? secondGroup : end;
        const auto at = std::partition_point(lo, hi, [&](ListItem* const& x) {
            const int c = compareCaptionsOf(x, m.item);
            return c < 0 || (c == 0 && stood(int(&x - &*begin)) < m.was);
        });
        m.to = int(at - begin);
        // In one group, equal captions are neighbours.
        if (mode == SortMode::Alphabetical) {
            if (at != begin && compareCaptionsOf(at[-1], m.item) == 0)
                markTwins(at[-1], m.item);
            if (at != end && compareCaptionsOf(*at, m.item) == 0)
                markTwins(*at, m.item);
        }
    }
    std::sort(moved.begin(), moved.end(), [this](const Moved& a, const Moved& b) {
        if (a.to != b.to)
            return a.to < b.to;
        if (a.group != b.group)
            return a.group < b.group;
        const int c = compareCaptionsOf(a.item, b.item);
        return c != 0 ? c < 0 : a.was < b.was;
    });
    for (std::size_t j = 1; j < k; ++j)
        if (moved[j].to == moved[j - 1].to && compareCaptionsOf(moved[j].item, moved[j - 1].item) == 0)
            markTwins(moved[j].item, moved[j - 1].item);
    // Opened up again from the back, each changed item at its place.
    std::size_t write = m_items.size();
    std::size_t read = std::size_t(others);
    for (std::size_t j = k; j-- > 0;) {
        const std::size_t to = std::size_t(moved[j].to);
        std::copy_backward(m_items.begin() + std::ptrdiff_t(to), m_items.begin() + std::ptrdiff_t(read),
                           m_items.begin() + std::ptrdiff_t(write));
        write -= read - to;
        read = to;
        m_items[--write] = moved[j].item;
        moved[j].item->m_row[m_rowSlot] = int(write);
    }
    m_displaced.clear();
    shifted(int(k));
    if (m_byCaptionKept) {
        std::vector<ListItem*> items;
        items.reserve(k);
        for (const Moved& m : moved)
            items.push_back(m.item);
        captionOrderTake(items);
    } else if (mode != SortMode::Alphabetical) {
        // Equal captions in the other group are not looked for.
        m_tiesMarked = false;
    }
}

bool ItemOrder::displacedHaveEquals() const
{
    for (std::size_t i = 0; i < m_displaced.size(); ++i)
        for (std::size_t j = i + 1; j < m_displaced.size(); ++j)
            if (compareCaptionsOf(m_displaced[i], m_displaced[j]) == 0)
                return true;
    // The items in place are in the mode's order, each group by caption;
    // the displaced ones stand anywhere among them and are stepped over.
    const auto displaced = [this](const ListItem* x) {
        return std::find(m_displaced.begin(), m_displaced.end(), x) != m_displaced.end();
    };
    const auto inPlaceFrom = [&](int row, int end) {
        while (row < end && displaced(m_items[std::size_t(row)]))
            ++row;
        return row;
    };
    // The first row in [lo, hi) from which on no item in place is `before`.
    const auto boundary = [&](int lo, int hi, const auto& before) {
        while (lo < hi) {
            const int middle = lo + (hi - lo) / 2;
            const int at = inPlaceFrom(middle, hi);
            if (at < hi && before(m_items[std::size_t(at)]))
                lo = at + 1;
            else
                hi = middle;
        }
        return lo;
    };
    const SortMode mode = SortMode(m_orderMode);
    const int n = int(m_items.size());
    const int second = boundary(0, n, [mode](const ListItem* x) { return groupOf(mode, x) == 0; });
    for (const ListItem* item : m_displaced) {
        for (const auto& [lo, hi] : {std::pair{0, second}, std::pair{second, n}}) {
            const int from = boundary(lo, hi, [&](const ListItem* x) { return compareCaptionsOf(x, item) < 0; });
            const int at = inPlaceFrom(from, hi);
            if (at < hi && compareCaptionsOf(m_items[std::size_t(at)], item) == 0)
                return true;
        }
    }
    return false;
}

bool ItemOrder::reorder(SortMode mode, bool keyed, bool& moved)
{
    moved = false;
    if (m_orderMode < 0)
        return false;
    m_keyed = keyed;
    if (m_mergeAt >= 0) {
        // Every item in caption order after it, the displaced ones too.
        if (m_byCaptionKept && m_displaced.empty())
            leaveForCaptionOrder();
        else
            mergeRuns();
        moved = true;
    }
    const SortMode from = SortMode(m_orderMode);
    const bool split = m_checkedCount > 0 && m_checkedCount < int(m_items.size());
    if (from != mode && !m_displaced.empty()) {
        // A full sort orders equal captions by where they stand now. Put in
        // its place in the groups it is in, a changed item keeps that order
        // with its equals in its own group, which is all a regrouping keeps;
        // but it goes after every equal of the group before, wherever it
        // stands, and going to alphabetical order would then join the groups
        // in another order. Such items go straight into caption order, by
        // where they stand; the others are placed first, and the groups then
        // move as they would without them.
        if (from != SortMode::Alphabetical && mode == SortMode::Alphabetical && split && displacedHaveEquals()) {
            joinGroupsWithDisplaced();
            setOrderMode(mode);
            moved = true;
            return true;
        }
        placeDisplaced(from);
        moved = true;
    }
    if (from != mode && split) {
        if (mode != SortMode::Alphabetical) {
            regroup(from, mode);
        } else if (m_byCaptionKept) {
            leaveForCaptionOrder();
        } else {
            const int checked = m_checkedCount;
            m_mergeAt = from == SortMode::CheckedFirst ? checked : int(m_items.size()) - checked;
            mergeRuns();
        }
        moved = true;
    } else if (from == SortMode::Alphabetical && mode != SortMode::Alphabetical && m_checkedCount > 0 && m_tiesMarked) {
        // Every item checked: one group, in the order shown. Each item is
        // told its row there: one with -1 is taken for one not in it.
        const std::size_t n = m_items.size();
        spareFor(n);
        const int slot = m_rowSlot ^ 1;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 32 < n)
                __builtin_prefetch(m_items[i + 32], 1);
            m_byCaption[i] = m_items[i];
            m_items[i]->m_row[slot] = int(i);
        }
        m_captionRows = {};
        m_byCaptionKept = true;
    }
    setOrderMode(mode);
    if (!m_displaced.empty()) {
        placeDisplaced(SortMode(m_orderMode));
        moved = true;
    }
    return true;
}

// From a group order with items displaced into alphabetical order: every
// item by caption, and among equal captions by where it stands now.
void ItemOrder::joinGroupsWithDisplaced()
{
    if (m_byCaptionKept) {
        // The kept caption order holds the others so already.
        captionOrderTake(m_displaced);
        m_displaced.clear();
        leaveForCaptionOrder();
    } else {
        // The groups are two runs by caption, and the displaced items a
        // third, which the merge orders by row.
        m_mergeAt = groupsBoundary();
        mergeRuns();
    }
}

// With no item checked every mode shows the alphabetical order, and the
// list keeps to it: a caption is then placed among all items, and the
// first tick regroups.
void ItemOrder::setOrderMode(SortMode mode)
{
    if (m_checkedCount == 0)
        mode = SortMode::Alphabetical;
    if (mode == SortMode::Alphabetical)
        dropCaptionOrder();
    m_orderMode = int(mode);
}

// ----------------------------------------------------------- caption order
// The alphabetical order a group order keeps beside it (see m_byCaption):
// placed into as the groups are, put in each new order of the groups where
// equal captions span both, and traded for the shown order when the list
// goes back to alphabetical order.

// The kept caption order becomes the order shown, and the rows each item
// keeps for it its row: nothing is moved or numbered.
void ItemOrder::leaveForCaptionOrder()
{
    Q_ASSERT(m_byCaptionKept && m_displaced.empty() && m_byCaption.size() == m_items.size());
    m_items.swap(m_byCaption);
    m_rowSlot ^= 1;
    std::swap(m_shownRows, m_captionRows);
    m_byCaptionKept = false;
    m_orderMode = int(SortMode::Alphabetical);
    m_mergeAt = -1;
}

void ItemOrder::captionOrderRemove(ListItem* item)
{
    if (!m_byCaptionKept || item->m_row[m_rowSlot ^ 1] < 0)
        return;
    const int row = captionRowOf(item);
    m_byCaption.erase(m_byCaption.begin() + row);
    item->m_row[m_rowSlot ^ 1] = -1;
    shifted(m_captionRows, 1);
}

// The items put in their places in the caption order: by caption, and
// among equal captions by where they stand in the list. All are taken out
// in one pass and put in in another, each over the rows from the first it
// touches to the end: one at a time, a long list would move that far for
// each.
void ItemOrder::captionOrderTake(const std::vector<ListItem*>& items)
{
    const int slot = m_rowSlot ^ 1;
    std::vector<int> held;
    held.reserve(items.size());
    for (ListItem* item : items)
        if (m_byCaptionKept && item->m_row[slot] >= 0)
            held.push_back(captionRowOf(item));
    std::sort(held.begin(), held.end());
    if (!held.empty()) {
        std::size_t out = std::size_t(held.front());
        for (std::size_t j = 0; j < held.size(); ++j) {
            const std::size_t from = std::size_t(held[j]) + 1;
            const std::size_t end = j + 1 < held.size() ? std::size_t(held[j + 1]) : m_byCaption.size();
            std::copy(m_byCaption.begin() + std::ptrdiff_t(from), m_byCaption.begin() + std::ptrdiff_t(end),
                      m_byCaption.begin() + std::ptrdiff_t(out));
            out += end - from;
        }
        m_byCaption.resize(out);
        shifted(m_captionRows, int(held.size()));
    }
    struct Taken {
        ListItem* item;
        int row; // in the list
        int at;  // where it goes among the others
    };
    std::vector<Taken> taken;
    taken.reserve(items.size());
    const auto begin = m_byCaption.begin(), end = m_byCaption.end();
    for (ListItem* item : items) {
        const int row = rowOf(item);
        const auto at = std::partition_point(begin, end, [&](ListItem* const& x) {
            const int c = compareCaptionsOf(x, item);
            return c < 0 || (c == 0 && rowOf(x) < row);
        });
        if (at != begin && compareCaptionsOf(at[-1], item) == 0)
            markTwins(at[-1], item);
        if (at != end && compareCaptionsOf(*at, item) == 0)
            markTwins(*at, item);
        taken.push_back({item, row, int(at - begin)});
    }
    std::sort(taken.begin(), taken.end(), [this](const Taken& a, const Taken& b) {
        if (a.at != b.at)
            return a.at < b.at;
        const int c = compareCaptionsOf(a.item, b.item);
        return c != 0 ? c < 0 : a.row < b.row;
    });
    for (std::size_t j = 1; j < taken.size(); ++j)
        if (taken[j].at == taken[j - 1].at && compareCaptionsOf(taken[j].item, taken[j - 1].item) == 0)
            markTwins(taken[j].item, taken[j - 1].item);
    // Opened up from the back, each at its place.
    std::size_t read = m_byCaption.size();
    m_byCaption.resize(read + taken.size());
    std::size_t write = m_byCaption.size();
    for (std::size_t j = taken.size(); j-- > 0;) {
        const std::size_t to = std::size_t(taken[j].at);
        std::copy_backward(m_byCaption.begin() + std::ptrdiff_t(to), m_byCaption.begin() + std::ptrdiff_t(read),
                           m_byCaption.begin() + std::ptrdiff_t(write));
        write -= read - to;
        read = to;
        m_byCaption[--write] = taken[j].item;
        taken[j].item->m_row[slot] = int(write);
    }
    shifted(m_captionRows, int(taken.size()));
}

// Equal captions stand in the caption order as they stand in the list:
// after a regrouping, each run of them that spans both groups is put in
// the new groups' order. `twins` holds the items marked as twins, each as
// twinAt gives it: every item of such a run is marked, so runs are looked
// for only among neighbouring marked rows of both groups.
void ItemOrder::partitionTies(std::vector<int> twins, SortMode mode)
{
    if (!std::is_sorted(twins.begin(), twins.end()))
        std::sort(twins.begin(), twins.end());
    twins.erase(std::unique(twins.begin(), twins.end()), twins.end());
    const int slot = m_rowSlot ^ 1;
    const auto at = [this](int row) { return m_byCaption[std::size_t(row)]; };
    const auto first = [mode](const ListItem* x) { return groupOf(mode, x) == 0; };
    // A marked row follows the one before it.
    const auto follows = [&twins](std::size_t j) { return twins[j] >> 1 == (twins[j - 1] >> 1) + 1; };
    // The runs touch only their own rows: the marked rows are cut in parts
    // between runs, each part done on its own thread. A marked row costs
    // about what four items of a pass over the list do.
    const std::size_t parts = partsFor(twins.size() * 4);
    std::vector<std::size_t> cuts(parts + 1, twins.size());
    cuts[0] = 0;
    for (std::size_t part = 1; part < parts; ++part) {
        std::size_t cut = std::max(cuts[part - 1], twins.size() * part / parts);
        while (cut > 0 && cut < twins.size() && follows(cut))
            ++cut;
        cuts[part] = cut;
    }
    inParts(parts, parts, [&](std::size_t part, std::size_t, std::size_t) {
        const std::size_t last = cuts[part + 1];
        for (std::size_t i = cuts[part]; i < last;) {
            // Rows [lo, hi) are marked, and neither of their neighbours is.
            bool firsts = twins[i] & 1, seconds = !firsts;
            std::size_t j = i + 1;
            for (; j < last && follows(j); ++j)
                (twins[j] & 1 ? firsts : seconds) = true;
            const int lo = twins[i] >> 1, hi = (twins[j - 1] >> 1) + 1;
            i = j;
            if (!firsts || !seconds)
                continue;
            // The items of runs further on, fetched ahead.
            if (i + 16 < last)
                __builtin_prefetch(&m_byCaption[std::size_t(twins[i + 16] >> 1)]);
            if (i + 8 < last)
                __builtin_prefetch(at(twins[i + 8] >> 1));
            for (int start = lo; start < hi;) {
                int end = start + 1;
                while (end < hi && compareCaptionsOf(at(end - 1), at(end)) == 0)
                    ++end;
                const auto begin = m_byCaption.begin() + start;
                if (!std::is_partitioned(begin, begin + (end - start), first)) {
                    std::stable_partition(begin, begin + (end - start), first);
                    for (int row = start; row < end; ++row)
                        at(row)->m_row[slot] = row;
                }
                start = end;
            }
        }
    });
}

// -------------------------------------------------------------------- rows

void ItemOrder::renumber(const Items& order, RowCache& cache, int slot)
{
    inParts(order.size(), partsFor(order.size()), [&order, slot](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (i + 32 < end)
                __builtin_prefetch(order[i + 32], 1);
            order[i]->m_row[slot] = int(i);
        }
    });
    cache = {};
}

int ItemOrder::rowIn(const Items& order, RowCache& cache, int slot, const ListItem* item)
{
    if (!cache.valid)
        renumber(order, cache, slot);
    const int n = int(order.size());
    const int last = item->m_row[slot];
    if (last >= 0 && last < n && order[std::size_t(last)] == item)
        return last;
    // Items move a few places at a time: one is found near where it was
    // long before the whole list is numbered again.
    const int lo = std::max(0, last - cache.shifts), hi = std::min(n - 1, last + cache.shifts);
    for (int i = lo; i <= hi; ++i) {
        if (order[std::size_t(i)] == item) {
            item->m_row[slot] = i;
            return i;
        }
    }
    renumber(order, cache, slot);
    return item->m_row[slot];
}

void ItemOrder::shifted(RowCache& cache, int distance)
{
    // Beyond a few thousand places, numbering the list again is cheaper
    // than looking around for each item.
    cache.shifts += distance;
    if (cache.shifts > 4096)
        cache.valid = false;
}

// -------------------------------------------------------------------- sort

// Stable sort. A list already in order is found so in the pass that reads
// the keys, which fetches the items and their captions ahead; any other
// order goes through the bucket sort. Returns whether the order changed.
// A sort in caption order (the stamp of alphabetical order) also marks the
// items whose captions tie, found where they meet as neighbours.
bool ItemOrder::sort(const ItemSort::Compare& compare, const ItemSort::KeyOf& keyOf, int stamp, bool keyed)
{
    const std::size_t n = m_items.size();
    const bool byCaption = stamp == int(SortMode::Alphabetical);
    // Sorted into groups straight from caption order, the list keeps that
    // order beside the groups (see ordered).
    const bool intoGroups = (stamp == int(SortMode::CheckedFirst) || stamp == int(SortMode::UncheckedFirst))
                         && m_sortedStamp == int(SortMode::Alphabetical) && m_tiesMarked;
    if (n < 2 && byCaption) {
        m_tiesMarked = true;
        m_captionTies.clear();
    }
    // Nothing changed since the last sort in this order.
    if (n < 2 || (stamp >= 0 && stamp == m_sortedStamp))
        return false;
    // The spare list, which the first switch into a group order fills (and
    // a list opened in a group order at once), is made ready here, on
    // another thread, so that its pages are not that switch's to wait for:
    // after a load has freed what it read, whose memory it then reuses.
    if (m_byCaption.capacity() < n) {
        m_byCaption.reserve(n + n / 8 + 256);
        prefaultLarge(m_byCaption.data(), m_byCaption.capacity() * sizeof(ListItem*));
    }
    if (m_orderMode < 0 && stamp >= 0 && stamp <= int(SortMode::CheckedFirst) && knowInFull(SortMode(stamp), keyed))
        return false;
    m_byCaptionSorted = false;
    m_sortedStamp = stamp;
    m_sort.reserve(n);
    Keyed* v = m_sort.items();
    if (byCaption)
        m_captionTies.clear();
    const auto tied = [this, v](const Keyed& a, const Keyed& b) {
        a.item()->m_twin = true;
        b.item()->m_twin = true;
        m_captionTies.push_back(int(&a - v));
        m_captionTies.push_back(int(&b - v));
    };
    const ItemSort::Order order{compare, keyOf, byCaption ? ItemSort::Tied(tied) : nullptr};
    if (intoGroups)
        spareFor(n);
    const int captionSlot = m_rowSlot ^ 1;
    bool sorted = true;
    for (std::size_t i = 0; i < n; ++i) {
        // Neighbours with equal first words compare their captions too.
        prefetchItemsAhead(i, n, [this](std::size_t j) { return m_items[j]; });
        ListItem* item = m_items[i];
        const ListSortKey k = keyOf ? keyOf(item, 0) : ListSortKey{};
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
        m_sort.sort(n, order);
        for (std::size_t i = 0; i < n; ++i)
            m_items[i] = v[i].item();
        m_orderMode = -1; // until the caller says which order this is
        m_mergeAt = -1;
        untieDisplaced();
        dropCaptionOrder();
    }
    if (byCaption) {
        m_tiesMarked = true;
        m_displacedUntied = false;
    }
    if (intoGroups) {
        m_captionRows = {};
        m_byCaptionSorted = true;
    }
    if (!sorted)
        m_shownRows.valid = false;
    return !sorted;
}

// A list opened in the order it was saved in is in its mode's order
// already, the only order a sort in the stamp's order leaves untouched
// that is also the order a full sort gives. Found so in one pass over the
// items, in their order, it is known in that order as a full sort and
// Ordered would leave it: equal captions marked, and in a group order the
// caption order kept beside it, the merge of the two groups, the first
// one's items first among equal captions as a stable sort by caption left
// them. Returns false, changing nothing, when the list is not in that order.
bool ItemOrder::knowInFull(SortMode mode, bool keyed)
{
    const std::size_t n = m_items.size();
    const bool wasKeyed = m_keyed;
    m_keyed = keyed;
    std::vector<int> ties;  // rows whose item's caption equals the one before
    std::size_t second = n; // the first row of the second group
    for (std::size_t i = 1; i < n; ++i) {
        prefetchItemsAhead(i, n, [this](std::size_t j) { return m_items[j]; });
        const ListItem* a = m_items[i - 1];
        const ListItem* b = m_items[i];
        const int ga = groupOf(mode, a), gb = groupOf(mode, b);
        if (ga != gb) {
            if (ga > gb) {
                m_keyed = wasKeyed;
                return false;
            }
            second = i;
            continue;
        }
        const int c = compareCaptionsOf(a, b);
        if (c > 0) {
            m_keyed = wasKeyed;
            return false;
        }
        if (c == 0)
            ties.push_back(int(i));
    }
    if (second == n && groupOf(mode, m_items[0]) == 1)
        second = 0; // the first group is empty
    m_captionTies.clear();
    for (const int row : ties)
        markTwins(m_items[std::size_t(row) - 1], m_items[std::size_t(row)]);
    m_sortedStamp = int(mode);
    m_byCaptionSorted = false;
    m_mergeAt = -1;
    m_tiesMarked = true;
    dropCaptionOrder();
    if (mode == SortMode::Alphabetical || m_checkedCount == 0) {
        // One group, in caption order: its ties are neighbours.
        for (const int row : ties) {
            m_captionTies.push_back(row - 1);
            m_captionTies.push_back(row);
        }
        setOrderMode(mode);
        return true;
    }
    // The caption order: the two groups merged, told their rows there, and
    // equal captions of both groups marked where they meet.
    spareFor(n);
    const int slot = m_rowSlot ^ 1;
    std::size_t a = 0, b = second, out = 0;
    const auto put = [&](std::size_t& row) {
        ListItem* item = m_items[row++];
        item->m_row[slot] = int(out);
        m_byCaption[out++] = item;
    };
    while (a < second && b < n) {
        if (a + 16 < second)
            __builtin_prefetch(m_items[a + 16]);
        if (b + 16 < n)
            __builtin_prefetch(m_items[b + 16]);
        const int c = compareCaptionsOf(m_items[b], m_items[a]);
        if (c == 0)
            markTwins(m_items[a], m_items[b]);
        put(c >= 0 ? a : b);
    }
    while (a < second)
        put(a);
    while (b < n)
        put(b);
    m_captionRows = {};
    m_byCaptionKept = true;
    setOrderMode(mode);
    return true;
}

// ------------------------------------------------------ the list's changes

void ItemOrder::reserve(std::size_t n)
{
    if (n <= m_items.capacity())
        return;
    // Room for an eighth more: the first item inserted by hand into a
    // freshly loaded list would otherwise move all of it to grow.
    m_items.reserve(n + n / 8 + 256);
    prefaultLarge(m_items.data(), m_items.capacity() * sizeof(ListItem*));
}

void ItemOrder::insert(ListItem* item, int row)
{
    m_sortedStamp = -1;
    if (row < int(m_items.size())) {
        shifted(1); // the items after it move down
        if (row < m_mergeAt)
            ++m_mergeAt;
    }
    item->m_row[m_rowSlot] = row;
    item->m_row[m_rowSlot ^ 1] = -1;
    captionSet(item); // an empty one
    m_items.insert(m_items.begin() + row, item);
}

void ItemOrder::erase(int row)
{
    ListItem* item = m_items[std::size_t(row)];
    m_sortedStamp = -1;
    // The rest keeps its order: only where the item was is forgotten.
    std::erase(m_displaced, item);
    captionOrderRemove(item);
    if (row < m_mergeAt)
        --m_mergeAt;
    m_items.erase(m_items.begin() + row);
}

void ItemOrder::arrange(const Items& order, const std::vector<ListItem*>& fresh, int mode, int stamp)
{
    // Into the memory the order has, where it is enough.
    m_items.resize(order.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        m_items[i] = order[i] ? order[i] : fresh[next++];
    Q_ASSERT(next == fresh.size() || next == 0);
    m_mergeAt = -1;
    m_displaced.clear();
    dropCaptionOrder();
    m_byCaptionSorted = false;
    // Equal captions among the items that came in are not looked for.
    m_tiesMarked = false;
    m_shownRows.valid = false;
    if (mode >= 0) {
        setOrderMode(SortMode(mode));
        m_sortedStamp = stamp;
    } else {
        m_orderMode = -1;
        m_sortedStamp = -1;
    }
}

void ItemOrder::clear()
{
    m_items.clear();
    m_sortedStamp = -1;
    m_orderMode = -1;
    m_mergeAt = -1;
    m_displaced.clear();
    dropCaptionOrder();
    m_tiesMarked = true;
    m_checkedCount = 0;
    m_shownRows = {};
}

// --------------------------------------------------------------- invariant

#if !defined(NDEBUG) || defined(TICKORA_CHECK_INVARIANTS)
const char* ItemOrder::brokenInvariant() const
{
    const std::size_t n = m_items.size();
    std::unordered_map<const ListItem*, int> rowOfItem;
    rowOfItem.reserve(n);
    int checked = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!rowOfItem.emplace(m_items[i], int(i)).second)
            return "Items: an item shown twice";
        checked += m_items[i]->m_checked ? 1 : 0;
    }
    if (checked != m_checkedCount)
        return "Marks: m_checkedCount is not the number of checked items";

    if (m_orderMode < -1 || m_orderMode > int(SortMode::CheckedFirst))
        return "Mode: not a SortMode";
    if (m_orderMode < 0 && (!m_displaced.empty() || m_mergeAt >= 0 || m_byCaptionKept))
        return "Mode: items displaced, a merge pending or a caption order kept with no order known";

    if (m_displaced.size() > kMaxDisplaced)
        return "Displaced: more than kMaxDisplaced items";
    std::unordered_map<const ListItem*, int> displaced;
    for (const ListItem* item : m_displaced) {
        if (!rowOfItem.contains(item))
            return "Displaced: an item not in the list";
        if (!displaced.emplace(item, 0).second)
            return "Displaced: an item twice";
    }
    std::vector<const ListItem*> placed; // the items in place, in the order shown
    placed.reserve(n);
    for (const ListItem* item : m_items)
        if (!displaced.contains(item))
            placed.push_back(item);
    const auto compare = [](const ListItem* a, const ListItem* b) { return compareCaptions(a->Text(), b->Text()); };

    if (m_orderMode >= 0 && m_mergeAt < 0) {
        const SortMode mode = SortMode(m_orderMode);
        for (std::size_t i = 1; i < placed.size(); ++i) {
            const int ga = groupOf(mode, placed[i - 1]), gb = groupOf(mode, placed[i]);
            if (ga > gb || (ga == gb && compare(placed[i - 1], placed[i]) > 0))
                return "Order: items in place out of the mode's order";
        }
    }
    if (m_mergeAt >= 0) {
        if (std::size_t(m_mergeAt) > n)
            return "Order: m_mergeAt past the end";
        for (std::size_t i = 0; i < placed.size(); ++i) {
            if (placed[i]->m_checked)
                return "Order: a checked item in place with a merge pending";
            if (i > 0 && (rowOfItem[placed[i - 1]] < m_mergeAt) == (rowOfItem[placed[i]] < m_mergeAt)
                && compare(placed[i - 1], placed[i]) > 0)
                return "Order: a run to merge out of caption order";
        }
    }

    if (m_tiesMarked) {
        std::vector<const ListItem*> byCaption = placed;
        std::stable_sort(byCaption.begin(), byCaption.end(),
                         [&compare](const ListItem* a, const ListItem* b) { return compare(a, b) < 0; });
        for (std::size_t i = 1; i < byCaption.size(); ++i)
            if (compare(byCaption[i - 1], byCaption[i]) == 0 && !(byCaption[i - 1]->m_twin && byCaption[i]->m_twin))
                return "Ties: two items in place with equal captions, not both marked";
    }

    const int captionSlot = m_rowSlot ^ 1;
    if (m_byCaptionKept) {
        if (m_orderMode == int(SortMode::Alphabetical) || !m_tiesMarked)
            return "Caption order: kept outside a group mode, or with ties not marked";
        std::unordered_map<const ListItem*, int> kept;
        const ListItem* last = nullptr; // the last item in place
        for (std::size_t i = 0; i < m_byCaption.size(); ++i) {
            const ListItem* item = m_byCaption[i];
            if (!rowOfItem.contains(item))
                return "Caption order: an item not in the list";
            if (!kept.emplace(item, 0).second)
                return "Caption order: an item twice";
            if (item->m_row[captionSlot] < 0)
                return "Caption order: an item in it with the row -1";
            if (displaced.contains(item))
                continue;
            if (last) {
                const int c = compare(last, item);
                if (c > 0)
                    return "Caption order: items in place out of caption order";
                if (c == 0 && rowOfItem[last] > rowOfItem[item])
                    return "Caption order: equal captions not in the order shown";
            }
            last = item;
        }
        for (const ListItem* item : m_items) {
            if (!displaced.contains(item) && !kept.contains(item))
                return "Caption order: an item in place missing";
            if (!kept.contains(item) && item->m_row[captionSlot] != -1)
                return "Caption order: an item not in it without the row -1";
        }
    }

    if (m_sortedStamp == int(SortMode::Alphabetical)) {
        for (std::size_t i = 1; i < n; ++i)
            if (compare(m_items[i - 1], m_items[i]) > 0)
                return "Stamps: stamped alphabetical, not in caption order";
    }
    const bool groupStamp = m_sortedStamp == int(SortMode::CheckedFirst)
                         || m_sortedStamp == int(SortMode::UncheckedFirst);
    if (groupStamp) {
        for (std::size_t i = 1; i < n; ++i)
            if (groupOf(SortMode(m_sortedStamp), m_items[i - 1]) > groupOf(SortMode(m_sortedStamp), m_items[i]))
                return "Stamps: stamped with a group order, not in groups";
    }
    if (m_byCaptionSorted && groupStamp) {
        if (m_byCaption.size() != n)
            return "Stamps: the caption order before the sort has another size";
        std::unordered_map<const ListItem*, int> seen;
        for (std::size_t i = 0; i < n; ++i) {
            const ListItem* item = m_byCaption[i];
            if (!rowOfItem.contains(item) || !seen.emplace(item, 0).second)
                return "Stamps: the caption order before the sort is not the list";
            if (item->m_row[captionSlot] != int(i))
                return "Stamps: the caption order before the sort not numbered";
            if (i > 0 && compare(m_byCaption[i - 1], item) > 0)
                return "Stamps: the caption order before the sort out of caption order";
        }
        std::vector<char> listed(n, 0);
        for (const int row : m_captionTies) {
            if (row < 0 || std::size_t(row) >= n)
                return "Stamps: a tie's row out of range";
            listed[std::size_t(row)] = 1;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const bool tie = (i > 0 && compare(m_byCaption[i - 1], m_byCaption[i]) == 0)
                          || (i + 1 < n && compare(m_byCaption[i], m_byCaption[i + 1]) == 0);
            if (tie != bool(listed[i]))
                return "Stamps: the ties of the caption order before the sort not listed as they are";
        }
    }
    return nullptr;
}
#endif
