#pragma once
// The items of a checklist in display order, and the model a view shows:
// pointer-stable items (an item keeps its identity through sorts, see
// ListItem.h), their packed captions, the bulk update, and the orders the
// list keeps (ItemOrder.h) and sorts into (ItemSort.h).
#include "checklist/CaptionStore.h"
#include "checklist/ItemOrder.h"
#include "checklist/ItemSort.h"
#include "checklist/ListItem.h"
#include "checklist/SortOrder.h"
#include "core/LargeBlock.h"

#include <QAbstractListModel>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

enum TItemChange { ctText, ctImage, ctState };

// The items, in display order, and the model the view shows.
class ListItems : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListItems(QObject* parent = nullptr);
    ~ListItems() override;

    int Count() const { return int(m_order.size()); }
    ListItem* Item(int index) const { return m_order.item(index); }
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
    // Many changes of a merge in one pass, inside a bulk update: `removed`
    // leave the list, each as Detach leaves it, and the list becomes
    // `order`, in the order `mode` shows (see Reorder), which is known from
    // then on: each item that stays, and a null for each of the `added`
    // new ones, which `fill` is given in turn, before it is in the list (the
    // k-th new item). No gap closes item by item, and nothing is sorted.
    // Returns the new items.
    std::vector<ListItem*> Rearrange(const std::vector<ListItem*>& removed, const ItemOrder::Items& order,
                                     std::size_t added, SortMode mode,
                                     const std::function<void(std::size_t k, ListItem* item)>& fill);
    // Detached items back in one pass, inside a bulk update: `removed`
    // leave the list as in Rearrange, each of `back` (detached, as Detach
    // or Rearrange left it) is given to `fill` in turn, before it is in the
    // list, and the list becomes `order`, every item of it once: `back`'s
    // items stand in it themselves, or else each of its nulls stands for
    // the next of them, as in Rearrange. `mode` is
    // the SortMode whose order `order` is known to be (see Reorder), or -1
    // when it is not known: then the list is sorted as the update closes.
    // A history puts back the items its steps refer to this way.
    void PutBack(const std::vector<ListItem*>& removed, const std::vector<ListItem*>& back,
                 const ItemOrder::Items& order, int mode,
                 const std::function<void(std::size_t k, ListItem* item)>& fill);
    // The items in the order shown, and the mode whose order that is known
    // to be, with nothing left to place, or -1.
    const ItemOrder::Items& Items() const { return m_order.items(); }
    int KnownMode() const { return m_order.knownMode(); }
    void Clear();

    // Bulk update: while open the view is not told of changes and nothing
    // sorts by itself; closing the outermost bracket sorts once (when a
    // comparison is set) and shows the result.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateCount > 0; }

    // Stable sort with the comparison (negative: first goes before second).
    using Compare = ItemSort::Compare;
    using Key = ListSortKey;
    // Word `word` of an item's key; words after the first are only asked for
    // where the earlier ones are equal and not exact.
    using KeyOf = ItemSort::KeyOf;
    static constexpr int kKeyWords = ItemSort::kKeyWords;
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
    int CheckedCount() const { return m_order.checkedCount(); }
    // Changes whenever a caption is set, added or removed, so measurements of
    // the captions can be kept until then.
    quint64 CaptionGeneration() const { return m_captionGeneration; }
    // Changes whenever an item is added or removed or its caption or mark
    // is set: what was read of the items at one generation still holds
    // while it lasts. A change of order alone keeps it.
    quint64 ChangeGeneration() const { return m_changeGeneration; }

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
    // Keeps the captions the items have now (their Text()) valid for as
    // long as it is held, whatever the list does with them meanwhile.
    CaptionStore::Hold HoldTexts() const { return m_texts.hold(); }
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

#if !defined(NDEBUG) || defined(TICKORA_CHECK_INVARIANTS)
    // Aborts, naming the clause, when the invariant of the kept orders (see
    // ItemOrder.h) does not hold. It walks and sorts the whole list: for
    // tests, after each command.
    void checkInvariant() const;
#endif

private:
    friend class ListItem;
    void itemChanged(ListItem* item, TItemChange change);
    ListItem* insertAt(ListItem* item, int row);
    // Rearrange and PutBack: the items out of the list, and the list set whole.
    void leave(const std::vector<ListItem*>& removed);
    void arranged();
    void publish();
    int indexOf(const ListItem* item) const { return m_order.rowOf(item); }
    bool sortWith(const Compare& compare, const KeyOf& keyOf, int stamp);
    ListItem* allocate();
    void release(ListItem* item);
    void releaseAll();
    void textDropped(const CaptionStore::Text& text);
    // The captions; the bytes of those replaced or deleted since are garbage.
    CaptionStore m_texts;
    qsizetype m_textGarbage = 0;
    // The items in the order shown, and what is known of it.
    ItemOrder m_order;
    // Items live in blocks, so filling a million of them is not a million allocations.
    // Blocks are kept when the list is cleared, so refilling it reuses them.
    std::vector<LargeArray<std::byte>> m_blocks;
    std::size_t m_block = 0;     // block items are handed out from
    std::size_t m_blockUsed = 0; // items handed out from it
    std::vector<ListItem*> m_free;
    int m_published = 0; // row count the view knows of
    int m_updateCount = 0;
    bool m_dirty = false;   // changed while updating
    bool m_touched = false; // an item's text or state changed while updating
    bool m_rowsKept = true; // no row added or removed while updating
    quint64 m_captionGeneration = 0;
    quint64 m_changeGeneration = 0;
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
