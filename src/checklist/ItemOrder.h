#pragma once
// The order a list shows, kept without sorting, and the caption order kept
// beside it.
//
// A full re-sort sorts the list by caption (stable) and then by check mark
// (stable). Its result is a list in which each group of check marks is in
// caption order and items with equal captions keep the order they had; such
// a list sorts into itself. So once the list is known to be in that order, a
// change needs only the items it touched put in their places, and a change
// of mode only the groups moved. In a group order the alphabetical order is
// kept beside the groups, so that going back to it, or clearing every mark,
// is a trade of two lists.
//
// The invariant, which ListItems::checkInvariant asserts after each command
// in the tests (brokenInvariant names the clause that fails):
//
// - Items: m_items, the order shown, holds each item of the list once.
// - Marks: m_checkedCount is the number of checked items.
// - Mode: m_orderMode is the SortMode the list was last known to be in, or
//   -1. At -1 nothing else is kept: no item displaced, no merge pending, no
//   caption order kept.
// - Displaced: m_displaced holds at most kMaxDisplaced distinct items of the
//   list, those added, renamed or re-marked since the order was known; they
//   stand anywhere. The other items are "in place".
// - Order: in a known mode with no merge pending, the items in place are in
//   the mode's order: the first group, then the other (groupOf; one group in
//   alphabetical mode), each by caption. With a merge pending (m_mergeAt in
//   [0, Count]), the items in place are all unchecked and form two runs by
//   caption: the rows before m_mergeAt and the rest.
// - Ties: while m_tiesMarked, every two items in place with equal captions
//   have m_twin set (an item with it set may have no equal).
// - Caption order: m_byCaptionKept only in a group mode, with ties marked.
//   Then m_byCaption holds each item in place once, and perhaps displaced
//   ones, nothing else; its items in place are by caption and, among equal
//   captions, in the order they stand in the list. An item's row in the
//   caption slot is -1 exactly where it is not in m_byCaption.
// - Rows: each item keeps its row in the shown order in slot m_rowSlot and
//   its row in m_byCaption in the other; a row is a hint, checked before it
//   is used (rowIn), and but for the -1 above may be stale anywhere.
// - Stamps: m_sortedStamp >= 0 names the order the list was last sorted in,
//   nothing having changed since. The stamps int(SortMode) name the orders of
//   compareItems outside its presort: Alphabetical the list by caption, the
//   others by group alone. With m_byCaptionSorted (stamped with a group
//   order), m_byCaption is the list as it stood by caption before that sort,
//   rows numbered, and m_captionTies lists its rows that hold equal captions.
#include "checklist/ItemSort.h"
#include "checklist/ListItem.h"
#include "checklist/SortOrder.h"
#include "core/LargeBlock.h"

#include <algorithm>
#include <cstddef>
#include <vector>

class ItemOrder {
public:
    using Items = std::vector<ListItem*, LargeAllocator<ListItem*>>;

    // The shown order.
    std::size_t size() const { return m_items.size(); }
    ListItem* item(int row) const { return m_items.at(std::size_t(row)); }
    const Items& items() const { return m_items; }
    int rowOf(const ListItem* item) const { return rowIn(m_items, m_shownRows, m_rowSlot, item); }
    void reserve(std::size_t n);
    int checkedCount() const { return m_checkedCount; }

    // Told of each change of the list. An item added at `row` (at most
    // size()), without caption or mark.
    void insert(ListItem* item, int row);
    // The item at `row` out of the order; erased follows once the list has
    // told its view, and counts the item's mark out.
    void erase(int row);
    void erased(const ListItem* item)
    {
        if (item->m_checked)
            --m_checkedCount;
        shifted(1);
    }
    void clear();
    // The shown order becomes `order`, its nulls, if any, taken by the
    // items of `fresh` in turn: the list's items, each once, in `mode`'s order (a
    // merge worked out elsewhere). It is known from then on, stamped
    // `stamp`, with nothing displaced and no caption order or ties known
    // beside it.
    // `mode` -1: an order not known, to be sorted.
    void arrange(const Items& order, const std::vector<ListItem*>& fresh, int mode, int stamp);
    // The mode whose order the list is known to be in, with nothing
    // displaced or pending, or -1.
    int knownMode() const { return m_displaced.empty() && m_mergeAt < 0 ? m_orderMode : -1; }
    void captionSet(ListItem* item)
    {
        displace(item);
        // Unless it is to be put in its place, where its equals are its
        // neighbours, they are not known.
        if (m_orderMode < 0)
            m_tiesMarked = false;
    }
    // After the item's mark changed.
    void markSet(ListItem* item)
    {
        // With every item unchecked, every mode's order is the alphabetical
        // one, where marks move nothing: marks set again (Uncheck All undone)
        // leave the order known, to be regrouped.
        if (m_checkedCount == 0 && m_mergeAt < 0 && m_orderMode >= 0)
            setOrderMode(SortMode::Alphabetical);
        m_checkedCount += item->m_checked ? 1 : -1;
        // A check mark does not move an item in alphabetical order.
        if (m_orderMode != int(SortMode::Alphabetical) || m_mergeAt >= 0)
            displace(item);
    }
    // Anything changed: the list is no longer known to be sorted.
    void changed() { m_sortedStamp = -1; }

    // A stable sort (see ListItems::Sort), stamped: returns whether the order
    // changed. `keyed` as for reorder. A list whose order is not known but
    // found to be the order of the mode the stamp names (see knowInFull) is
    // left known in it, as ordered() would leave it after a full sort.
    bool sort(const ItemSort::Compare& compare, const ItemSort::KeyOf& keyOf, int stamp, bool keyed);
    // Whether the order the stamp names follows from the known order by
    // moving the groups alone (only marks changed since, or nothing).
    bool regroupsInto(int stamp) const
    {
        return stamp >= 0 && stamp <= int(SortMode::CheckedFirst) && stamp != m_sortedStamp && m_orderMode >= 0
            && m_displaced.empty() && m_mergeAt < 0;
    }
    // See ListItems::Reorder and Ordered. `keyed`: the items' caption keys
    // are set. `moved` tells whether any item moved.
    bool reorder(SortMode mode, bool keyed, bool& moved);
    void setSortedStamp(int stamp) { m_sortedStamp = stamp; }
    void ordered(SortMode mode, bool keyed);
    // See ListItems::UncheckAll.
    std::vector<ListItem*> uncheckAll();
    std::vector<ListItem*> checkedItems() const;

    // A pass over every item of a long list waits on memory for each: split
    // in parts, several threads wait at once. Parts are this long at least;
    // shorter ones let a short list go through the same passes (for tests).
    static void setPartLength(std::size_t length) { s_partLength = std::max<std::size_t>(length, 1); }
    static std::size_t partLength() { return s_partLength; }

#if !defined(NDEBUG) || defined(TICKORA_CHECK_INVARIANTS)
    // The first clause of the invariant above that does not hold, or
    // nullptr. It walks and sorts the whole list: for tests.
    const char* brokenInvariant() const;
#endif

private:
    static std::size_t s_partLength;
    static std::size_t partsFor(std::size_t n);
    // Lists longer than this know only that their order is lost.
    static constexpr std::size_t kMaxDisplaced = 64;
    // Rows kept in the items, one slot for each order: an item's row is found
    // where it was last seen, or a few places around, or else by numbering
    // the whole order again.
    struct RowCache {
        bool valid = true;
        // How far an item may have moved since its row was last found.
        int shifts = 0;
    };
    static int rowIn(const Items& order, RowCache& cache, int slot, const ListItem* item);
    static void renumber(const Items& order, RowCache& cache, int slot);
    // Items moved by a change of up to `distance` places each.
    static void shifted(RowCache& cache, int distance);
    void shifted(int distance) { shifted(m_shownRows, distance); }
    void displace(ListItem* item);
    void untieDisplaced();
    std::vector<int> displacedRows() const;
    int rowOfOther(int other, const std::vector<int>& displacedRows) const;
    int groupsBoundary() const;
    int groupedChecked() const;
    std::vector<ListItem*> collectChecked(bool clear) const;
    void placeDisplaced(SortMode mode);
    // Whether an item displaced has a caption equal to another item's.
    bool displacedHaveEquals() const;
    void mergeRuns();
    void regroup(SortMode from, SortMode to);
    void joinGroupsWithDisplaced();
    void setOrderMode(SortMode mode);
    // The group an item goes in, in a mode's order: 0 first, 1 after.
    static int groupOf(SortMode mode, const ListItem* item)
    {
        if (mode == SortMode::Alphabetical)
            return 0;
        return item->m_checked == (mode == SortMode::CheckedFirst) ? 0 : 1;
    }
    // A row of the caption order and whether its item goes in the first group.
    static int twinAt(int row, bool firstGroup) { return row << 1 | int(firstGroup); }
    // The caption order (see m_byCaption).
    int captionRowOf(const ListItem* item) const { return rowIn(m_byCaption, m_captionRows, m_rowSlot ^ 1, item); }
    void dropCaptionOrder() { m_byCaptionKept = false; }
    void leaveForCaptionOrder();
    void captionOrderTake(const std::vector<ListItem*>& items);
    void captionOrderRemove(ListItem* item);
    void partitionTies(std::vector<int> twins, SortMode mode);
    static void markTwins(ListItem* a, ListItem* b)
    {
        a->m_twin = true;
        b->m_twin = true;
    }
    int compareCaptionsOf(const ListItem* a, const ListItem* b) const;
    void spareFor(std::size_t n);
    bool knowInFull(SortMode mode, bool keyed);

    Items m_items;
    ItemSort m_sort;
    int m_sortedStamp = -1; // order the list is known to be sorted in; -1: none
    int m_checkedCount = 0;
    // Each item's row in m_items is in its slot m_rowSlot, its row in
    // m_byCaption in the other: the two orders trade places by trading slots.
    int m_rowSlot = 0;
    mutable RowCache m_shownRows, m_captionRows;
    // The order the list was last known to be in (a SortMode; -1: none),
    // but for the items added or changed since, which are not in their
    // place yet. With m_mergeAt set, the items not displaced are two runs in
    // caption order instead, those before row m_mergeAt and the rest, all
    // unchecked.
    int m_orderMode = -1;
    std::vector<ListItem*> m_displaced;
    // Some displaced item's caption was not compared with the others by a
    // sort in caption order since it changed.
    bool m_displacedUntied = false;
    // The order being built by a regrouping or a merge. In a group order,
    // while m_byCaptionKept, it is instead the order the list would take in
    // alphabetical mode: every item by caption and among equal captions by
    // row, as a full sort would leave them (items displaced since stay where
    // they were until they are placed). Going back to alphabetical order, or
    // clearing every mark, then moves nothing.
    Items m_byCaption;
    bool m_byCaptionKept = false;
    // Every two items with equal captions have m_twin set (see sort).
    bool m_tiesMarked = true;
    // Rows of the last sort in caption order that hold equal captions.
    std::vector<int> m_captionTies;
    // The last sort went from caption order into groups, and left that
    // order in m_byCaption, for ordered() to keep.
    bool m_byCaptionSorted = false;
    int m_mergeAt = -1;
    // While reordering: the items' caption keys are set.
    bool m_keyed = false;
};
