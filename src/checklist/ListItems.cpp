#include "checklist/ListItems.h"

#include <algorithm>
#include <new>

namespace {

// A block starts with its list's address, then holds items up to its end.
constexpr std::size_t kBlockHeader = alignof(ListItem) > sizeof(ListItems*) ? alignof(ListItem) : sizeof(ListItems*);
constexpr std::size_t kBlockItems = (kLargeBlockBytes - kBlockHeader) / sizeof(ListItem);
static_assert(sizeof(ListItem) <= 40, "a million items take 40 MB");

} // namespace

ListItems::ListItems(QObject* parent) : QAbstractListModel(parent) {}

ListItems::~ListItems() { releaseAll(); }

void ListItems::Reserve(int count)
{
    const std::size_t wanted = std::size_t(std::max(count, 0));
    m_order.reserve(wanted);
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
    for (ListItem* item : m_order.items())
        item->~ListItem();
    m_order.clear();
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
    for (ListItem* item : m_order.items())
        if (item->m_textSize > 0)
            item->setText(kept.add(item->Text()));
    m_texts = std::move(kept);
    m_textGarbage = 0;
}

ListItem* ListItems::Add() { return insertAt(allocate(), Count()); }

void ListItems::Reattach(ListItem* item, int row) { insertAt(item, row < 0 || row > Count() ? Count() : row); }

ListItem* ListItems::insertAt(ListItem* item, int row)
{
    ++m_changeGeneration;
    if (Updating()) {
        m_order.insert(item, row);
        m_dirty = true;
        m_rowsKept = false;
    } else {
        beginInsertRows({}, row, row);
        m_order.insert(item, row);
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
    if (Updating()) {
        m_order.erase(index);
        m_dirty = true;
        m_rowsKept = false;
    } else {
        beginRemoveRows({}, index, index);
        m_order.erase(index);
        m_published = Count();
        endRemoveRows();
    }
    m_order.erased(item);
    textDropped(item->text());
    ++m_captionGeneration;
    ++m_changeGeneration;
    // Out of the list its caption would not follow a compaction of the store.
    item->~ListItem();
    return new (item) ListItem;
}

void ListItems::FreeDetached(ListItem* item) { release(item); }

std::vector<ListItem*> ListItems::Rearrange(const std::vector<ListItem*>& removed, const ItemOrder::Items& order,
                                            std::size_t added, SortMode mode,
                                            const std::function<void(std::size_t, ListItem*)>& fill)
{
    Q_ASSERT(Updating());
    Q_ASSERT(order.size() + removed.size() == m_order.size() + added);
    leave(removed);
    // The new ones are made and filled outside the order, which is set whole below.
    std::vector<ListItem*> fresh;
    fresh.reserve(added);
    for (std::size_t k = 0; k < added; ++k) {
        fresh.push_back(allocate());
        fill(k, fresh.back());
    }
    m_order.arrange(order, fresh, int(mode), OnCompare && OnSortStamp ? OnSortStamp() : -1);
    arranged();
    return fresh;
}

void ListItems::PutBack(const std::vector<ListItem*>& removed, const std::vector<ListItem*>& back,
                        const ItemOrder::Items& order, int mode,
                        const std::function<void(std::size_t, ListItem*)>& fill)
{
    Q_ASSERT(Updating());
    Q_ASSERT(order.size() + removed.size() == m_order.size() + back.size());
    leave(removed);
    for (std::size_t k = 0; k < back.size(); ++k)
        fill(k, back[k]);
    // The stamp says the list is sorted in the order it names: so it is
    // only where that is the order it is known to be in.
    const int stamp = OnCompare && OnSortStamp ? OnSortStamp() : -1;
    m_order.arrange(order, back, mode, stamp == mode ? stamp : -1);
    arranged();
}

void ListItems::leave(const std::vector<ListItem*>& removed)
{
    for (ListItem* item : removed) {
        emit itemAboutToBeDeleted(item);
        m_order.erased(item);
        textDropped(item->text());
        // As Detach leaves it: out of the list, where it lies, without caption or mark.
        item->~ListItem();
        new (item) ListItem;
    }
}

void ListItems::arranged()
{
    ++m_captionGeneration;
    ++m_changeGeneration;
    m_dirty = true;
    m_rowsKept = false;
}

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
    ++m_captionGeneration;
    ++m_changeGeneration;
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
    if (m_order.regroupsInto(stamp)) {
        // Only marks changed, or nothing: the known order is brought into the
        // one the stamp names, which is what the sort would give.
        Reorder(SortMode(stamp));
    } else if (OnCompare && m_order.sort(OnCompare, OnSortKey, stamp, bool(CaptionKey))) {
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

void ListItems::itemChanged(ListItem* item, TItemChange change)
{
    m_order.changed();
    if (Updating()) {
        m_touched = true;
    } else {
        const QModelIndex idx = index(item->Index());
        emit dataChanged(idx, idx, change == ctState ? QList<int>{Qt::CheckStateRole} : QList<int>{Qt::DisplayRole});
    }
    if (OnChange)
        OnChange(item, change);
}

// ------------------------------------------------------------------ orders

bool ListItems::Sort(const Compare& compare, const KeyOf& key) { return sortWith(compare, key, -1); }

bool ListItems::Sort() { return OnCompare && sortWith(OnCompare, OnSortKey, OnSortStamp ? OnSortStamp() : -1); }

bool ListItems::sortWith(const Compare& compare, const KeyOf& key, int stamp)
{
    if (!m_order.sort(compare, key, stamp, bool(CaptionKey)))
        return false;
    if (Updating())
        m_dirty = true;
    else
        publish();
    return true;
}

bool ListItems::Reorder(SortMode mode)
{
    bool moved = false;
    if (!m_order.reorder(mode, bool(CaptionKey), moved))
        return false;
    m_dirty |= moved;
    // The order OnCompare gives now, so closing the update does not check it again.
    m_order.setSortedStamp(OnSortStamp ? OnSortStamp() : -1);
    if (m_dirty && !Updating())
        publish();
    return true;
}

void ListItems::Ordered(SortMode mode) { m_order.ordered(mode, bool(CaptionKey)); }

std::vector<ListItem*> ListItems::CheckedItems() const { return m_order.checkedItems(); }

std::vector<ListItem*> ListItems::UncheckAll()
{
    if (m_order.checkedCount() == 0)
        return {};
    std::vector<ListItem*> cleared = m_order.uncheckAll();
    ++m_changeGeneration;
    if (Updating())
        m_touched = true;
    else if (Count() > 0)
        emit dataChanged(index(0), index(Count() - 1), {Qt::CheckStateRole});
    return cleared;
}

#if !defined(NDEBUG) || defined(TICKORA_CHECK_INVARIANTS)
void ListItems::checkInvariant() const
{
    if (const char* broken = m_order.brokenInvariant())
        qFatal("The list's kept order is broken: %s", broken);
}
#endif

// ------------------------------------------------------------------- model
// One row per item: its caption and its check mark.

int ListItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_published; }

QVariant ListItems::data(const QModelIndex& index, int role) const
{
    // While an update is open the view may still ask for rows it knew of.
    if (!index.isValid() || index.row() >= Count())
        return {};
    const ListItem* item = Item(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item->Caption();
    case Qt::CheckStateRole:
        return item->m_checked ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool ListItems::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= Count() || Updating())
        return false;
    ListItem* item = Item(index.row());
    if (role == Qt::CheckStateRole) {
        item->setChecked(value.toInt() == Qt::Checked);
        return true;
    }
    return false; // captions are stored by the view once its editor has closed
}

Qt::ItemFlags ListItems::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Dragged out, an item carries its caption; the view says how.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable
         | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}
