#pragma once
// The items of a checklist in display order: pointer-stable items (an item
// keeps its identity through sorts), their packed captions, the sort engine
// and the model a view shows.
#include "checklist/CaptionStore.h"
#include "checklist/SortOrder.h"
#include "core/LargeBlock.h"

#include <QAbstractListModel>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ListItems;

enum TItemChange { ctText, ctImage, ctState };

// An optional prefix of a list's comparison, eight bytes at a time: items
// compare as the first words of their keys that differ; items with equal
// words are compared in full, unless both are exact, which makes them equal.
// It turns most comparisons of a large sort into integer compares on
// contiguous memory.
struct ListSortKey {
    quint64 bits = 0;
    bool exact = false;
};
class alignas(8) ListItem {
public:
    QString Caption() const { return Text().toString(); }
    // The caption as it is kept, without a copy: Latin-1 or UTF-16. Valid
    // until a caption of the list is set again or an item deleted.
    QAnyStringView Text() const { return text().view(); }
    void setCaption(QAnyStringView caption);
    // A caption already in the list's store (see ListItems::TakeTexts).
    void setStoredCaption(const CaptionStore::Text& text);
    bool Checked() const { return m_checked; }
    void setChecked(bool checked);
    int Index() const;
    // Items live in blocks on a kLargeBlockBytes boundary that start with
    // their list's address (see ListItems::allocate), which saves every
    // item a pointer of its own.
    ListItems* Owner() const
    {
        return *reinterpret_cast<ListItems* const*>(reinterpret_cast<quintptr>(this) & ~quintptr(kLargeBlockBytes - 1));
    }
    // Word 0 or 1 of the key the list's CaptionKey gave for the current caption.
    ListSortKey CaptionKey(int word = 0) const
    {
        return word == 0 ? ListSortKey{m_captionKey[0], m_captionKeyExact0} : ListSortKey{m_captionKey[1], m_captionKeyExact1};
    }

private:
    friend class ListItems;
    ListItem()
        : m_checked(false), m_captionKeyExact0(false), m_captionKeyExact1(false), m_hasCaption(false), m_twin(false),
          m_textSize(0), m_textWide(false)
    {
    }
    void captionSet();
    CaptionStore::Text text() const { return {m_textData, m_textSize, m_textWide != 0}; }
    void setText(const CaptionStore::Text& text)
    {
        // A caption of 2^31 characters would not fit in a QString either.
        Q_ASSERT(text.size < (quint32(1) << 31));
        m_textData = text.data;
        m_textSize = text.size & ((quint32(1) << 31) - 1);
        m_textWide = text.wide;
    }
    // Packed, a million items take 40 MB; what a pass over all items in
    // their order reads, a row and the marks, comes first, together.
    // Where the item was last seen in each of the list's two orders (see
    // ListItems::m_rowSlot); -1: not in it.
    mutable int m_row[2] = {-1, -1};
    bool m_checked : 1;
    bool m_captionKeyExact0 : 1;
    bool m_captionKeyExact1 : 1;
    bool m_hasCaption : 1; // a caption was set, if only an empty one
    // Another item of the list may have an equal caption; false only where
    // the list knows there is none (see ListItems::m_tiesMarked).
    bool m_twin : 1;
    quint32 m_textSize : 31;
    quint32 m_textWide : 1;
    const void* m_textData = nullptr;
    quint64 m_captionKey[2] = {0, 0};
};

// The items, in display order, and the model the view shows.
class ListItems : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListItems(QObject* parent = nullptr);
    ~ListItems() override;

    int Count() const { return int(m_items.size()); }
    ListItem* Item(int index) const { return m_items.at(std::size_t(index)); }
    ListItem* operator[](int index) const { return Item(index); }

    ListItem* Add();
    // Makes room for `count` items, so a known number of Adds does not
    // regrow, and has its memory made ready on another thread meanwhile.
    void Reserve(int count);
    void Delete(int index);
    // Takes the item at `index` out of the list as Delete does, but leaves it
    // where it lies in memory, so that whoever holds its address can put it
    // back with Reattach and find it the same item: a history of changes
    // refers to items that leave and come back. It loses its caption and its
    // mark. FreeDetached frees it; Clear frees every detached item with the
    // rest, so nothing may hold one past a Clear.
    ListItem* Detach(int index);
    // A detached item back in the list at `row` (at the end when -1),
    // without caption or mark.
    void Reattach(ListItem* item, int row = -1);
    void FreeDetached(ListItem* item);
    void Clear();

    // Bulk update: while open the view is not told of changes and nothing
    // sorts by itself; closing the outermost bracket sorts once (when a
    // comparison is set) and shows the result.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateCount > 0; }

    // Stable sort with the comparison (negative: first goes before second).
    using Compare = std::function<int(const ListItem*, const ListItem*)>;
    using Key = ListSortKey;
    // Word `word` of an item's key; words after the first are only asked for
    // where the earlier ones are equal and not exact.
    using KeyOf = std::function<Key(const ListItem*, int word)>;
    static constexpr int kKeyWords = 4;
    // Both return whether the order changed.
    bool Sort(const Compare& compare, const KeyOf& key = {});
    // Sort with OnCompare (and OnSortKey); nothing happens when none is set.
    bool Sort();

    // The order `mode` shows (see compareItems): the items grouped by their
    // check marks (one group in alphabetical mode), each group in caption
    // order, items with equal captions in the order they had. Reorder brings
    // the list into it from the order it was last known to be in, moving
    // only what changed since, never sorting; it returns false, changing
    // nothing, when that order is not known: the caller sorts in full and
    // then calls Ordered. CaptionKey, where set, must agree with
    // compareCaptions.
    bool Reorder(SortMode mode);
    void Ordered(SortMode mode);
    // Clears every check mark; the order stays known. In a group order only
    // the checked items are touched. Returns the items it cleared, in the
    // display order they had.
    std::vector<ListItem*> UncheckAll();
    // The checked items in display order. In a group order they are found
    // without reading the others.
    std::vector<ListItem*> CheckedItems() const;

    // Kept as items change, so a refresh never walks the list to count.
    int CheckedCount() const { return m_checkedCount; }
    // Changes whenever a caption is set, added or removed, so measurements of
    // the captions can be kept until then.
    quint64 CaptionGeneration() const { return m_captionGeneration; }

    Compare OnCompare;
    KeyOf OnSortKey;
    // Names the order OnCompare gives right now (the same number for the same
    // order). A sort with OnCompare is skipped when nothing changed since the
    // list was last sorted in that order. The stamps int(SortMode) name the
    // orders compareItems gives outside its presort: a bulk update closed in
    // a known order is brought into the stamp's order without a sort. A sort
    // in caption order, int(SortMode::Alphabetical), also notes which
    // captions tie, which lets a group order keep the alphabetical one beside it.
    std::function<int()> OnSortStamp;
    // Word `word` of a caption's key. Words 0 and 1 are computed once for
    // each caption as it is set, for OnSortKey to use: most large sorts are
    // decided by them without going to the captions.
    std::function<Key(QAnyStringView, int word)> CaptionKey;
    // Adds the texts of `texts` to the list's own, for setStoredCaption.
    void TakeTexts(CaptionStore&& texts) { m_texts.take(std::move(texts)); }
    std::function<void(ListItem*, TItemChange)> OnChange;
    // After a caption was set (before OnChange).
    std::function<void(const ListItem*)> OnCaptionSet;
    // Before/after the view is re-synchronised with the items.
    std::function<void()> OnBeforePublish, OnAfterPublish;
    // Asked when the view is re-synchronised after the items only changed
    // places: false resets the model instead of telling it the rows changed.
    std::function<bool()> OnCanKeepRows;

signals:
    // nullptr: every item is about to go.
    void itemAboutToBeDeleted(ListItem* item);

public:

    // QAbstractListModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // An item with one word of its key; whether the word is exact rides in
    // the lowest bit of the item's address, always 0 otherwise.
    struct Keyed {
        quint64 key;
        quintptr tagged;
        Keyed() = default;
        Keyed(quint64 k, ListItem* item, bool exact) : key(k), tagged(reinterpret_cast<quintptr>(item) | quintptr(exact)) {}
        ListItem* item() const { return reinterpret_cast<ListItem*>(tagged & ~quintptr(1)); }
        bool exact() const { return tagged & 1; }
    };

private:
    friend class ListItem;
    void itemChanged(ListItem* item, TItemChange change);
    ListItem* insertAt(ListItem* item, int row);
    void publish();
    // Rows kept in the items, one slot for each order the list keeps: an
    // item's row is found where it was last seen, or a few places around,
    // or else by numbering the whole order again.
    struct RowCache {
        bool valid = true;
        // How far an item may have moved since its row was last found.
        int shifts = 0;
    };
    using Order = std::vector<ListItem*, LargeAllocator<ListItem*>>;
    static int rowIn(const Order& order, RowCache& cache, int slot, const ListItem* item);
    static void renumber(const Order& order, RowCache& cache, int slot);
    int indexOf(const ListItem* item) const { return rowIn(m_items, m_shownRows, m_rowSlot, item); }
    // Items moved by a change of up to `distance` places each.
    static void shifted(RowCache& cache, int distance);
    void shifted(int distance) { shifted(m_shownRows, distance); }
    // ItemOrder.cpp
    void displace(ListItem* item);
    std::vector<int> displacedRows() const;
    int rowOfOther(int other, const std::vector<int>& displacedRows) const;
    int groupedChecked() const;
    template <class Visit> void forEachChecked(Visit visit) const;
    void placeDisplaced(SortMode mode);
    void mergeRuns();
    void regroup(SortMode from, SortMode to);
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
    // A caption changed or came in: unless it is to be put in its place,
    // where its equals are its neighbours, they are not known.
    void captionUnplaced()
    {
        if (m_orderMode < 0)
            m_tiesMarked = false;
    }
    // CaptionOrder.cpp: the caption order (see m_byCaption).
    int captionRowOf(const ListItem* item) const { return rowIn(m_byCaption, m_captionRows, m_rowSlot ^ 1, item); }
    void dropCaptionOrder();
    void leaveForCaptionOrder();
    void captionOrderTake(std::vector<ListItem*> items);
    void captionOrderRemove(ListItem* item);
    void partitionTies(std::vector<int> twins, SortMode mode);
    static void markTwins(ListItem* a, ListItem* b);
    int compareCaptionsOf(const ListItem* a, const ListItem* b) const;
    ListItem* allocate();
    void release(ListItem* item);
    void releaseAll();
    void textDropped(const CaptionStore::Text& text);
    // The captions; the bytes of those replaced or deleted since are garbage.
    CaptionStore m_texts;
    qsizetype m_textGarbage = 0;
    std::vector<ListItem*, LargeAllocator<ListItem*>> m_items;
    // Items live in blocks, so filling a million of them is not a million allocations.
    // Blocks are kept when the list is cleared, so refilling it reuses them.
    std::vector<LargeArray<std::byte>> m_blocks;
    std::size_t m_block = 0;      // block items are handed out from
    std::size_t m_blockUsed = 0;  // items handed out from it
    std::vector<ListItem*> m_free;
    // Kept between sorts: a large list sorts often, and fresh memory is slow.
    LargeArray<Keyed> m_sortItems, m_sortBuffer;
    std::size_t m_sortCapacity = 0;
    void sortSpace(std::size_t n);
    bool sortItems(const Compare& compare, const KeyOf& keyOf, int stamp);
    bool sortWith(const Compare& compare, const KeyOf& keyOf, int stamp);
    int m_sortedStamp = -1; // order the list is known to be in; -1: none
    int m_published = 0;       // row count the view knows of
    int m_updateCount = 0;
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
    // The order being built by a regrouping or a merge. In a group order,
    // while m_byCaptionKept, it is instead the order the list would take in
    // alphabetical mode: every item by caption and among equal captions by
    // row, as a full sort would leave them (items displaced since stay where
    // they were until they are placed). Going back to alphabetical order, or
    // clearing every mark, then moves nothing.
    Order m_byCaption;
    bool m_byCaptionKept = false;
    void spareFor(std::size_t n);
    // Every two items with equal captions have m_twin set (see sortItems).
    bool m_tiesMarked = true;
    // Rows of the last sort in caption order that hold equal captions.
    std::vector<int> m_captionTies;
    // The last sort went from caption order into groups, and left that
    // order in m_byCaption, for Ordered to keep.
    bool m_byCaptionSorted = false;
    int m_mergeAt = -1;
    bool m_dirty = false;      // changed while updating
    bool m_touched = false;    // an item's text or state changed while updating
    bool m_rowsKept = true;    // no row added or removed while updating
    quint64 m_captionGeneration = 0;
};

// A bulk update open for the scope: end() closes it (a sort that fails there
// reaches the caller); leaving the scope by an exception closes it quietly.
class BulkUpdate {
public:
    explicit BulkUpdate(ListItems* items) : m_items(items) { m_items->BeginUpdate(); }
    ~BulkUpdate()
    {
        if (m_items) {
            try {
                m_items->EndUpdate();
            } catch (...) {
                // already unwinding: the first error is the one to report
            }
        }
    }
    BulkUpdate(const BulkUpdate&) = delete;
    BulkUpdate& operator=(const BulkUpdate&) = delete;
    void end() { std::exchange(m_items, nullptr)->EndUpdate(); }

private:
    ListItems* m_items;
};

// Items of a sorted list lie scattered in memory, and so do their captions:
// a walk through the list in its order fetches the item 16 places ahead and
// its caption 8 places ahead, once the item itself has arrived.
template <class ItemAt>
inline void prefetchItemsAhead(std::size_t i, std::size_t end, const ItemAt& itemAt)
{
    if (i + 16 < end)
        __builtin_prefetch(itemAt(i + 16));
    if (i + 8 < end)
        __builtin_prefetch(itemAt(i + 8)->Text().data());
}
