#include "checklist/ListItems.h"

#include <algorithm>
#include <new>

// ---------------------------------------------------------------- ListItem

void ListItem::setCaption(QAnyStringView caption)
{
    if (m_hasCaption && QAnyStringView::equal(Text(), caption))
        return;
    const CaptionStore::Text old = text();
    // Added before the old text goes: `caption` may be another item's text.
    ListItems* owner = Owner();
    setText(owner->m_texts.add(caption));
    owner->textDropped(old);
    captionSet();
}

void ListItem::setStoredCaption(const CaptionStore::Text& text)
{
    const CaptionStore::Text old = this->text();
    setText(text);
    Owner()->textDropped(old);
    captionSet();
}

void ListItem::captionSet()
{
    m_hasCaption = true;
    ListItems* owner = Owner();
    ++owner->m_captionGeneration;
    if (owner->CaptionKey) {
        const ListSortKey key0 = owner->CaptionKey(Text(), 0), key1 = owner->CaptionKey(Text(), 1);
        m_captionKey[0] = key0.bits;
        m_captionKey[1] = key1.bits;
        m_captionKeyExact0 = key0.exact;
        m_captionKeyExact1 = key1.exact;
    }
    owner->displace(this);
    owner->captionUnplaced();
    if (owner->OnCaptionSet)
        owner->OnCaptionSet(this);
    owner->itemChanged(this, ctText);
}

void ListItem::setChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    ListItems* owner = Owner();
    // With every item unchecked, every mode's order is the alphabetical one,
    // where marks move nothing: marks set again (Uncheck All undone) leave
    // the order known, to be regrouped.
    if (owner->m_checkedCount == 0 && owner->m_mergeAt < 0 && owner->m_orderMode >= 0)
        owner->setOrderMode(SortMode::Alphabetical);
    owner->m_checkedCount += checked ? 1 : -1;
    // A check mark does not move an item in alphabetical order.
    if (owner->m_orderMode != int(SortMode::Alphabetical) || owner->m_mergeAt >= 0)
        owner->displace(this);
    owner->itemChanged(this, ctState);
}

int ListItem::Index() const { return Owner()->indexOf(this); }

// --------------------------------------------------------------- ListItems

namespace {

// A block starts with its list's address, then holds items up to its end.
constexpr std::size_t kBlockHeader = alignof(ListItem) > sizeof(ListItems*) ? alignof(ListItem) : sizeof(ListItems*);
constexpr std::size_t kBlockItems = (kLargeBlockBytes - kBlockHeader) / sizeof(ListItem);
static_assert(sizeof(ListItem) <= 40, "a million items take 40 MB");

} // namespace

ListItems::ListItems(QObject* parent)
    : QAbstractListModel(parent)
{
}

ListItems::~ListItems() { releaseAll(); }

void ListItems::Reserve(int count)
{
    const std::size_t wanted = std::size_t(std::max(count, 0));
    if (wanted > m_items.capacity()) {
        // Room for an eighth more: the first item inserted by hand into a
        // freshly loaded list would otherwise move all of it to grow.
        m_items.reserve(wanted + wanted / 8 + 256);
        prefaultLarge(m_items.data(), m_items.capacity() * sizeof(ListItem*));
    }
    // Blocks are not touched before their first item, so that their pages
    // can be made ready meanwhile.
    const std::size_t blocks = (wanted + kBlockItems - 1) / kBlockItems;
    while (m_blocks.size() < blocks) {
        m_blocks.push_back(makeLargeArray<std::byte>(kLargeBlockBytes));
        prefaultLarge(m_blocks.back().get(), kLargeBlockBytes);
    }
}

ListItem* ListItems::allocate()
{
    void* place;
    if (!m_free.empty()) {
        place = m_free.back();
        m_free.pop_back();
    } else {
        if (m_blockUsed == kBlockItems) {
            ++m_block;
            m_blockUsed = 0;
        }
        if (m_block == m_blocks.size())
            m_blocks.push_back(makeLargeArray<std::byte>(kLargeBlockBytes));
        std::byte* block = m_blocks[m_block].get();
        if (m_blockUsed == 0) {
            Q_ASSERT(reinterpret_cast<quintptr>(block) % kLargeBlockBytes == 0);
            new (block) ListItems*(this);
        }
        place = block + kBlockHeader + m_blockUsed++ * sizeof(ListItem);
    }
    return new (place) ListItem;
}

void ListItems::release(ListItem* item)
{
    item->~ListItem();
    m_free.push_back(item);
}

void ListItems::releaseAll()
{
    for (ListItem* item : m_items)
        item->~ListItem();
    m_items.clear();
    m_free.clear();
    m_block = 0;
    m_blockUsed = 0;
    m_texts.clear();
    m_textGarbage = 0;
}

void ListItems::textDropped(const CaptionStore::Text& text)
{
    // Once most of the store is garbage, the captions still in use are
    // copied into a new one and the old one goes.
    m_textGarbage += text.bytes();
    if (m_textGarbage < (qsizetype(4) << 20) || m_textGarbage < m_texts.bytes() - m_textGarbage)
        return;
    CaptionStore kept;
    for (ListItem* item : m_items)
        if (item->m_textSize > 0)
            item->setText(kept.add(item->Text()));
    m_texts = std::move(kept);
    m_textGarbage = 0;
}

ListItem* ListItems::Add() { return insertAt(allocate(), Count()); }

void ListItems::Reattach(ListItem* item, int row) { insertAt(item, row < 0 || row > Count() ? Count() : row); }

ListItem* ListItems::insertAt(ListItem* item, int row)
{
    m_sortedStamp = -1;
    if (row < Count()) {
        shifted(1); // the items after it move down
        if (row < m_mergeAt)
            ++m_mergeAt;
    }
    item->m_row[m_rowSlot] = row;
    item->m_row[m_rowSlot ^ 1] = -1;
    displace(item);
    captionUnplaced(); // an empty one
    const auto at = m_items.begin() + row;
    if (Updating()) {
        m_items.insert(at, item);
        m_dirty = true;
        m_rowsKept = false;
    } else {
        beginInsertRows({}, row, row);
        m_items.insert(at, item);
        m_published = Count();
        endInsertRows();
    }
    return item;
}

void ListItems::Delete(int index) { release(Detach(index)); }

ListItem* ListItems::Detach(int index)
{
    ListItem* item = Item(index);
    emit itemAboutToBeDeleted(item);
    m_sortedStamp = -1;
    // The rest keeps its order: only where the item was is forgotten.
    std::erase(m_displaced, item);
    captionOrderRemove(item);
    if (index < m_mergeAt)
        --m_mergeAt;
    if (Updating()) {
        m_items.erase(m_items.begin() + index);
        m_dirty = true;
        m_rowsKept = false;
    } else {
        beginRemoveRows({}, index, index);
        m_items.erase(m_items.begin() + index);
        m_published = Count();
        endRemoveRows();
    }
    if (item->m_checked)
        --m_checkedCount;
    textDropped(item->text());
    ++m_captionGeneration;
    shifted(1);
    // Out of the list its caption would not follow a compaction of the store.
    item->~ListItem();
    return new (item) ListItem;
}

void ListItems::FreeDetached(ListItem* item) { release(item); }

void ListItems::Clear()
{
    emit itemAboutToBeDeleted(nullptr);
    const bool tell = !Updating();
    if (tell) {
        if (OnBeforePublish)
            OnBeforePublish();
        beginResetModel();
    }
    releaseAll();
    m_sortedStamp = -1;
    m_orderMode = -1;
    m_mergeAt = -1;
    m_displaced.clear();
    dropCaptionOrder();
    m_tiesMarked = true;
    m_checkedCount = 0;
    ++m_captionGeneration;
    m_shownRows = {};
    if (tell) {
        m_published = 0;
        endResetModel();
        if (OnAfterPublish)
            OnAfterPublish();
    } else {
        m_dirty = true;
        m_rowsKept = false;
    }
}

void ListItems::BeginUpdate() { ++m_updateCount; }

void ListItems::EndUpdate()
{
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    const int stamp = OnCompare && OnSortStamp ? OnSortStamp() : -1;
    if (stamp >= 0 && stamp <= int(SortMode::CheckedFirst) && stamp != m_sortedStamp && m_orderMode >= 0
        && m_displaced.empty() && m_mergeAt < 0) {
        // Only marks changed, or nothing: the known order is brought into the
        // one the stamp names, which is what the sort would give.
        Reorder(SortMode(stamp));
    } else if (OnCompare && sortItems(OnCompare, OnSortKey, stamp)) {
        m_shownRows.valid = false;
        m_dirty = true;
    }
    if (m_dirty) {
        publish();
    } else if (m_touched && Count() > 0) {
        // Nothing moved, but items changed inside the bracket: show them.
        m_touched = false;
        emit dataChanged(index(0), index(Count() - 1));
    }
}

void ListItems::publish()
{
    m_dirty = false;
    m_touched = false;
    if (OnBeforePublish)
        OnBeforePublish();
    if (m_rowsKept && Count() == m_published && (!OnCanKeepRows || OnCanKeepRows())) {
        // Only the order changed: the same rows show other items, and a
        // view need not lay out a single one again.
        if (Count() > 0)
            emit dataChanged(index(0), index(Count() - 1));
    } else {
        beginResetModel();
        m_published = Count();
        endResetModel();
    }
    m_rowsKept = true;
    if (OnAfterPublish)
        OnAfterPublish();
}

void ListItems::renumber(const Order& order, RowCache& cache, int slot)
{
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i]->m_row[slot] = int(i);
    cache = {};
}

int ListItems::rowIn(const Order& order, RowCache& cache, int slot, const ListItem* item)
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

void ListItems::shifted(RowCache& cache, int distance)
{
    // Beyond a few thousand places, numbering the list again is cheaper
    // than looking around for each item.
    cache.shifts += distance;
    if (cache.shifts > 4096)
        cache.valid = false;
}

void ListItems::itemChanged(ListItem* item, TItemChange change)
{
    m_sortedStamp = -1;
    if (Updating()) {
        m_touched = true;
    } else {
        const QModelIndex idx = index(item->Index());
        emit dataChanged(idx, idx, change == ctState ? QList<int>{Qt::CheckStateRole} : QList<int>{Qt::DisplayRole});
    }
    if (OnChange)
        OnChange(item, change);
}
