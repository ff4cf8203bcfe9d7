#include "ListView.h"

#include "Application.h"
#include "CheckBox.h"
#include "MessageDlg.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <cstdint>

// ---------------------------------------------------------------- ListItem

void ListItem::setCaption(QAnyStringView caption)
{
    if (m_hasCaption && QAnyStringView::equal(Text(), caption))
        return;
    const CaptionStore::Text old = m_text;
    // Added before the old text goes: `caption` may be another item's text.
    ListItems* owner = Owner();
    m_text = owner->m_texts.add(caption);
    owner->textDropped(old);
    captionSet();
}

void ListItem::setStoredCaption(const CaptionStore::Text& text)
{
    const CaptionStore::Text old = m_text;
    m_text = text;
    Owner()->textDropped(old);
    captionSet();
}

void ListItem::captionSet()
{
    m_hasCaption = true;
    ListItems* owner = Owner();
    ++owner->m_captionGeneration;
    if (owner->CaptionKey) {
        for (int word = 0; word < 2; ++word) {
            const ListSortKey key = owner->CaptionKey(Text(), word);
            m_captionKey[word] = key.bits;
            m_captionKeyExact[word] = key.exact;
        }
    }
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
    owner->m_checkedCount += checked ? 1 : -1;
    owner->itemChanged(this, ctState);
}

int ListItem::Index() const
{
    const ListItems* owner = Owner();
    if (!owner->m_indexValid)
        owner->reindex();
    return m_index;
}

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

namespace {

using Keyed = ListItems::Keyed;

// The order of the items being sorted: their keys word by word, and the
// comparison where the keys say nothing.
struct KeyedOrder {
    const ListItems::Compare& compare;
    const ListItems::KeyOf& keyOf;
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
        if (hi - lo > 1 && !exact) {
            if (word + 1 < ListItems::kKeyWords && order.keyOf) {
                for (std::size_t i = lo; i < hi; ++i) {
                    // The items lie scattered and so do their captions: fetch
                    // the item and then its caption ahead.
                    if (i + 16 < hi)
                        __builtin_prefetch(v[i + 16].item());
                    if (i + 8 < hi)
                        __builtin_prefetch(v[i + 8].item()->Text().data());
                    const ListSortKey k = order.keyOf(v[i].item(), word + 1);
                    v[i] = Keyed(k.bits, v[i].item(), k.exact);
                }
                sortByKey(v + lo, buffer + lo, hi - lo, word + 1, order);
            } else {
                mergeSort(v + lo, buffer + lo, hi - lo, [&order](const Keyed& a, const Keyed& b) {
                    return order.compare(a.item(), b.item()) < 0;
                });
            }
        }
        lo = hi;
    }
}

} // namespace

// Stable sort. A list already in order is found so in the pass that reads
// the keys, which fetches the items and their captions ahead; any other
// order goes through the bucket sort. Returns whether the order changed.
bool ListItems::sortItems(const Compare& compare, const KeyOf& keyOf, int stamp)
{
    const std::size_t n = m_items.size();
    if (n < 2 || (stamp >= 0 && stamp == m_sortedStamp))
        return false;
    m_sortedStamp = stamp;
    if (m_sortCapacity < n) {
        m_sortItems.reset();
        m_sortBuffer.reset();
        m_sortItems = makeLargeArray<Keyed>(n);
        m_sortBuffer = makeLargeArray<Keyed>(n);
        m_sortCapacity = n;
        // The buffer is first written once the keys are read.
        prefaultLarge(m_sortBuffer.get(), n * sizeof(Keyed));
    }
    Keyed* v = m_sortItems.get();
    Keyed* buffer = m_sortBuffer.get();
    const KeyedOrder order{compare, keyOf};
    bool sorted = true;
    for (std::size_t i = 0; i < n; ++i) {
        // Items of a sorted list lie scattered in memory, and so do their
        // captions, which neighbours with equal first words compare: fetch ahead.
        if (i + 16 < n)
            __builtin_prefetch(m_items[i + 16]);
        if (i + 8 < n)
            __builtin_prefetch(m_items[i + 8]->Text().data());
        const Key k = keyOf ? keyOf(m_items[i], 0) : Key{};
        v[i] = Keyed(k.bits, m_items[i], k.exact);
        if (sorted && i > 0 && order(v[i - 1], v[i], 0) > 0)
            sorted = false;
    }
    if (sorted)
        return false;
    sortByKey(v, buffer, n, 0, order);
    for (std::size_t i = 0; i < n; ++i)
        m_items[i] = v[i].item();
    return true;
}

void ListItems::Reserve(int count)
{
    const std::size_t wanted = std::size_t(std::max(count, 0));
    if (wanted > m_items.capacity()) {
        m_items.reserve(wanted);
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
        if (item->m_text.size > 0)
            item->m_text = kept.add(item->Text());
    m_texts = std::move(kept);
    m_textGarbage = 0;
}

ListItem* ListItems::Add()
{
    ListItem* item = allocate();
    m_sortedStamp = -1;
    const int row = Count();
    item->m_index = row;
    if (Updating()) {
        m_items.push_back(item);
        m_dirty = true;
    } else {
        beginInsertRows({}, row, row);
        m_items.push_back(item);
        m_published = Count();
        endInsertRows();
    }
    return item;
}

void ListItems::Delete(int index)
{
    ListItem* item = Item(index);
    emit itemAboutToBeDeleted(item);
    m_sortedStamp = -1;
    if (Updating()) {
        m_items.erase(m_items.begin() + index);
        m_dirty = true;
    } else {
        beginRemoveRows({}, index, index);
        m_items.erase(m_items.begin() + index);
        m_published = Count();
        endRemoveRows();
    }
    if (item->m_checked)
        --m_checkedCount;
    textDropped(item->m_text);
    ++m_captionGeneration;
    m_indexValid = false;
    release(item);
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
    m_sortedStamp = -1;
    m_checkedCount = 0;
    ++m_captionGeneration;
    m_indexValid = true;
    if (tell) {
        m_published = 0;
        endResetModel();
        if (OnAfterPublish)
            OnAfterPublish();
    } else {
        m_dirty = true;
    }
}

void ListItems::BeginUpdate() { ++m_updateCount; }

void ListItems::EndUpdate()
{
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    if (OnCompare && sortItems(OnCompare, OnSortKey, OnSortStamp ? OnSortStamp() : -1)) {
        m_indexValid = false;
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

bool ListItems::Sort(const Compare& compare, const KeyOf& key) { return sortWith(compare, key, -1); }

bool ListItems::sortWith(const Compare& compare, const KeyOf& key, int stamp)
{
    if (!sortItems(compare, key, stamp))
        return false;
    m_indexValid = false;
    if (Updating())
        m_dirty = true;
    else
        publish();
    return true;
}

bool ListItems::Sort() { return OnCompare && sortWith(OnCompare, OnSortKey, OnSortStamp ? OnSortStamp() : -1); }

void ListItems::publish()
{
    m_dirty = false;
    m_touched = false;
    if (OnBeforePublish)
        OnBeforePublish();
    beginResetModel();
    m_published = Count();
    endResetModel();
    if (OnAfterPublish)
        OnAfterPublish();
}

void ListItems::reindex() const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->m_index = int(i);
    m_indexValid = true;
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

int ListItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_published; }

QVariant ListItems::data(const QModelIndex& index, int role) const
{
    // While an update is open the view may still ask for rows it knew of.
    if (!index.isValid() || index.row() >= Count())
        return {};
    const ListItem* item = m_items[std::size_t(index.row())];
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
    ListItem* item = m_items[std::size_t(index.row())];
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable
         | Qt::ItemNeverHasChildren;
}

// ---------------------------------------------------------------- delegate

ListViewDelegate::ListViewDelegate(ListView* view)
    : QStyledItemDelegate(view), m_view(view)
{
}

QSize ListViewDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return m_itemSize; }

bool ListViewDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // Presses on the check box are handled by the view, at the press.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return false;
    default:
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}

QWidget* ListViewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(true);
    (void)option;
    (void)index;
    return editor;
}

void ListViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // The item with the keyboard focus always shows the focus mark, selected
    // or not; some styles draw it only after a Tab.
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = option.palette.color(
            (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Base);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    // The box's outline, in a colour that stands out from the row (the
    // style's may not: see CheckBox.h). Last, so that a focus mark that
    // tints the row does not fade it.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (item.features & QStyleOptionViewItem::HasCheckIndicator) {
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, widget);
        const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                         : (item.state & QStyle::State_Active)   ? QPalette::Active
                                                                                 : QPalette::Inactive;
        const bool selected = item.state & QStyle::State_Selected;
        paintBoxOutline(*painter, box, item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text),
                        item.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
    }
}

QRect ListViewDelegate::checkRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w);
}

QRect ListViewDelegate::labelRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
}

// -------------------------------------------------------------------- view

ListView::ListView(QWidget* parent)
    : QListView(parent), m_items(new ListItems(this)), m_delegate(new ListViewDelegate(this))
{
    setModel(m_items);
    setItemDelegate(m_delegate);
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    m_items->OnBeforePublish = [this] { beforePublish(); };
    m_items->OnCaptionSet = [this](const ListItem* item) { captionSet(item); };
    m_items->OnAfterPublish = [this] { afterPublish(); };
    // Qt drops its layout when the rows change; so does the record of it.
    const auto dropped = [this] { m_laidOut = {}; };
    connect(m_items, &QAbstractItemModel::modelReset, this, dropped);
    connect(m_items, &QAbstractItemModel::layoutChanged, this, dropped);
    connect(m_items, &QAbstractItemModel::rowsInserted, this, dropped);
    connect(m_items, &QAbstractItemModel::rowsRemoved, this, dropped);
    connect(m_items, &ListItems::itemAboutToBeDeleted, this, [this](ListItem* item) {
        auto forget = [item](ListItem*& p) { if (!item || p == item) p = nullptr; };
        if (!item) { // the list is emptied: nothing is wider than "New Item"
            m_widestItem = nullptr;
            m_widestEstimate = 0;
        } else if (item == m_widestItem) {
            m_widthValid = false;
        }
        forget(m_selected);
        forget(m_current);
        forget(m_editing);
        forget(m_pendingItem);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_publishing)
            return;
        const QModelIndexList rows = selectionModel()->selectedIndexes();
        m_selected = rows.isEmpty() ? nullptr : itemAt(rows.constFirst());
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!m_publishing)
            m_current = itemAt(current);
    });
    Relayout();
}

QModelIndex ListView::indexOf(const ListItem* item) const
{
    if (!item || m_items->Updating())
        return {};
    return m_items->index(item->Index());
}

ListItem* ListView::itemAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_items->Count())
        return nullptr;
    return m_items->Item(index.row());
}

void ListView::setSelected(ListItem* item)
{
    m_selected = item;
    if (m_items->Updating())
        return;
    if (item)
        selectionModel()->select(indexOf(item), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
}

void ListView::setItemFocused(ListItem* item)
{
    m_current = item;
    if (!m_items->Updating())
        selectionModel()->setCurrentIndex(indexOf(item), QItemSelectionModel::NoUpdate);
}

ListItem* ListView::GetItemAt(int x, int y) const { return itemAt(indexAt(QPoint(x, y))); }

QStyleOptionViewItem ListView::optionFor(const QModelIndex& index) const
{
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(index);
    return opt;
}

QRect ListView::LabelRect(const ListItem* item) const
{
    const QModelIndex idx = indexOf(item);
    return idx.isValid() ? m_delegate->labelRect(optionFor(idx), idx) : QRect();
}

QRect ListView::CheckRect(const ListItem* item) const
{
    const QModelIndex idx = indexOf(item);
    return idx.isValid() ? m_delegate->checkRect(optionFor(idx), idx) : QRect();
}

void ListView::MakeVisible(ListItem* item)
{
    const QModelIndex idx = indexOf(item);
    if (idx.isValid())
        scrollTo(idx, QAbstractItemView::EnsureVisible);
}

void ListView::EditCaption(ListItem* item)
{
    const QModelIndex idx = indexOf(item);
    if (!idx.isValid())
        return;
    setFocus();
    edit(idx, QAbstractItemView::AllEditTriggers, nullptr);
}

bool ListView::IsEditing() const { return state() == QAbstractItemView::EditingState; }

ListItem* ListView::FindCaption(int startIndex, const QString& value) const
{
    const int n = m_items->Count();
    if (n == 0)
        return nullptr;
    const int start = (startIndex >= 0 && startIndex < n) ? startIndex : -1;
    for (int step = 1; step <= n; ++step) {
        const int i = (start + step) % n;
        if (i == start)
            break; // the start item is not compared with itself
        ListItem* item = m_items->Item(i);
        if (QAnyStringView::compare(item->Text(), value, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

void ListView::setViewStyle(TViewStyle style)
{
    if (m_viewStyle == style)
        return;
    m_viewStyle = style;
    if (style == vsList)
        Relayout();
}

// Width of a caption as the sum of its characters' advances, each measured
// once. Kerning only narrows a line, so this is never short of the drawn
// width for the usual scripts, and a million captions take a table lookup
// per character instead of a text layout each.
class AdvanceCache {
public:
    explicit AdvanceCache(const QFont& font) : m_fm(font), m_advance(0x10000, -1)
    {
        for (char16_t c = 0; c < 128; ++c)
            m_ascii[c] = std::int16_t(m_fm.horizontalAdvance(QChar(c)));
    }
    int width(QAnyStringView text)
    {
        return text.visit([this](auto view) {
            using View = decltype(view);
            if constexpr (std::is_same_v<View, QLatin1StringView>) {
                int w = 0;
                for (const char ch : view) {
                    const auto c = static_cast<unsigned char>(ch);
                    w += c < 128 ? m_ascii[c] : advance(c);
                }
                return w;
            } else if constexpr (std::is_same_v<View, QStringView>) {
                return width(view);
            } else {
                return width(QStringView(view.toString()));
            }
        });
    }

private:
    int width(QStringView text)
    {
        int w = 0;
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i];
            if (c < 128) {
                w += m_ascii[c];
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                w += m_fm.horizontalAdvance(text.sliced(i, 2).toString());
                ++i;
                continue;
            }
            w += advance(c);
        }
        return w;
    }
    int advance(char16_t c)
    {
        std::int16_t& a = m_advance[c];
        if (a < 0)
            a = std::int16_t(m_fm.horizontalAdvance(QChar(c)));
        return a;
    }

    const QFontMetrics m_fm;
    std::int16_t m_ascii[128];
    std::vector<std::int16_t> m_advance;
};

ListView::~ListView() = default;

void ListView::captionSet(const ListItem* item)
{
    // The widest caption is kept as captions are set, each measured while
    // its text is at hand; only narrowing the widest one, deleting it or a
    // new font sends Relayout through all captions again.
    if (!m_widthValid || !m_advances)
        return;
    const int w = m_advances->width(item->Text());
    if (w > m_widestEstimate) {
        m_widestEstimate = w;
        m_widestItem = item;
    } else if (item == m_widestItem) {
        m_widthValid = false;
    }
}

void ListView::Relayout()
{
    // Every column is as wide as the widest caption.
    const QFontMetrics fm(font());
    if (!m_advances || m_measuredFont != font()) {
        m_advances = std::make_unique<AdvanceCache>(font());
        m_measuredFont = font();
        m_widthValid = false;
    }
    if (!m_widthValid) {
        const int n = m_items->Count();
        m_widestItem = nullptr;
        m_widestEstimate = 0;
        for (int i = 0; i < n; ++i) {
            // Sorted items lie scattered: fetch the item, then its caption, ahead.
            if (i + 16 < n)
                __builtin_prefetch(m_items->Item(i + 16));
            if (i + 8 < n)
                __builtin_prefetch(m_items->Item(i + 8)->Text().data());
            const ListItem* item = m_items->Item(i);
            const int w = m_advances->width(item->Text());
            if (w > m_widestEstimate) {
                m_widestEstimate = w;
                m_widestItem = item;
            }
        }
        m_widthValid = true;
    }
    // The widest caption laid out for real, in case its shaping is wider
    // than its characters (combining marks, ligatures of other scripts).
    m_textWidth = std::max({fm.horizontalAdvance(QStringLiteral("New Item")), m_widestEstimate,
                            m_widestItem ? fm.horizontalAdvance(m_widestItem->Caption()) : 0});
    const int textWidth = m_textWidth;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, this) + 1;
    const int height = std::max(fm.height(), indicatorHeight) + 4;
    m_delegate->m_itemSize = QSize(indicator + textWidth + 6 * margin + 8, height);
    if (layoutInputs() == m_laidOut)
        return;
    const QWindow* shown = window()->windowHandle();
    if (!isVisible() || !shown || !shown->isExposed())
        scheduleDelayedItemsLayout();
    else
        doItemsLayout();
}

ListView::LayoutInputs ListView::layoutInputs() const
{
    return {m_items->rowCount(), m_delegate->m_itemSize, maximumViewportSize(), verticalScrollBar()->isVisible()};
}

void ListView::resizeEvent(QResizeEvent* e)
{
    // QListView lays a wrapping list out again whenever the viewport changes
    // height, as it does when the horizontal scroll bar comes or goes; the
    // layout leaves room for that bar already, so only the scroll bars need
    // updating then.
    if (layoutInputs() == m_laidOut)
        QAbstractItemView::resizeEvent(e);
    else
        QListView::resizeEvent(e);
}

void ListView::doItemsLayout()
{
    QListView::doItemsLayout();
    m_laidOut = layoutInputs();
}

void ListView::beforePublish()
{
    m_publishing = true;
    m_keepScroll = horizontalScrollBar()->value();
}

void ListView::afterPublish()
{
    Relayout();
    if (m_selected)
        selectionModel()->select(indexOf(m_selected), QItemSelectionModel::ClearAndSelect);
    if (m_current)
        selectionModel()->setCurrentIndex(indexOf(m_current), QItemSelectionModel::NoUpdate);
    horizontalScrollBar()->setValue(m_keepScroll);
    m_publishing = false;
}

void ListView::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    m_pressOnCheck = false;
    const QModelIndex idx = indexAt(pos);
    if (idx.isValid() && e->button() == Qt::LeftButton
        && m_delegate->checkRect(optionFor(idx), idx).contains(pos)) {
        m_pressOnCheck = true;
        if (ListItem* item = itemAt(idx))
            item->setChecked(!item->Checked());
    }
    QListView::mousePressEvent(e);
    if (OnMouseDown) {
        const Qt::MouseButton button = e->button();
        const Qt::KeyboardModifiers modifiers = e->modifiers();
        runGuarded(this, [&] { OnMouseDown(button, modifiers, pos.x(), pos.y()); });
    }
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A quick second press on a check box is a second press, not a double click.
    const QPoint pos = e->position().toPoint();
    const QModelIndex idx = indexAt(pos);
    if (idx.isValid() && e->button() == Qt::LeftButton && m_delegate->checkRect(optionFor(idx), idx).contains(pos)) {
        mousePressEvent(e);
        return;
    }
    QListView::mouseDoubleClickEvent(e);
}

bool ListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger == SelectedClicked && m_pressOnCheck)
        return false;
    const bool opened = QListView::edit(index, trigger, event);
    if (opened)
        m_editing = itemAt(index);
    return opened;
}

void ListView::keyPressEvent(QKeyEvent* e)
{
    // The menu key and Shift+F10 open the context menu, as in other programs.
    const bool menuKey = e->key() == Qt::Key_Menu && !(e->modifiers() & ~Qt::KeypadModifier);
    const bool shiftF10 = e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier;
    if ((menuKey || shiftF10) && PopupMenu) {
        e->accept();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos(), e->modifiers());
        contextMenuEvent(&menu);
        return;
    }
    // What a key can change that the window shows: a tick (which always
    // changes the count) and the selected item.
    const ListItem* selected = m_selected;
    const int checked = m_items->CheckedCount();
    QListView::keyPressEvent(e);
    if (OnKeyChange && (m_selected != selected || m_items->CheckedCount() != checked))
        runGuarded(this, [&] { OnKeyChange(); });
}

void ListView::contextMenuEvent(QContextMenuEvent* e)
{
    if (!PopupMenu) {
        QListView::contextMenuEvent(e);
        return;
    }
    e->accept();
    QPoint at = e->globalPos();
    // From the keyboard the menu opens at the focused item, not where the mouse is.
    if (e->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid()) {
        const QRect item = visualRect(currentIndex());
        at = viewport()->mapToGlobal(QPoint(LabelRect(itemAt(currentIndex())).left(), item.bottom()));
    }
    dialogs().popupMenu(*PopupMenu, at);
}

void ListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Every item has the same size, so a change only needs a repaint; the
    // list view's own handling would lay out the whole list again.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    // Qt's item views send screen readers no event for a tick (Qt 6.4), and
    // a reader announces a tick only through one. Ticks come a row at a
    // time, from items ticked outside a bulk update.
    if (roles.contains(Qt::CheckStateRole) && QAccessible::isActive()) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(this, changed);
            event.setChild(row);
            QAccessible::updateAccessibility(&event);
        }
    }
    if (bottomRight.row() - topLeft.row() < 64) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            viewport()->update(visualRect(m_items->index(row)));
    } else {
        viewport()->update();
    }
}

void ListView::focusInEvent(QFocusEvent* e)
{
    const bool hadCurrent = currentIndex().isValid();
    QListView::focusInEvent(e);
    // No item takes the focus by itself when the list gets it: the first
    // Down goes to the first item, as in the desktop's own lists.
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void ListView::commitData(QWidget* editor)
{
    // Taken now, stored once the editor is gone: the edited handler may show
    // a modal message, which must not find the editor still open.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        m_pendingItem = m_editing;
        m_pendingText = line->text();
        m_hasPending = true;
    }
}

void ListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QListView::closeEditor(editor, hint);
    m_editing = nullptr;
    if (!m_hasPending)
        return;
    m_hasPending = false;
    QString text = std::move(m_pendingText);
    if (!m_pendingItem)
        return;
    runGuarded(this, [&] {
        if (OnEdited)
            OnEdited(m_pendingItem, text);
        // The handler may have deleted the item: the deletion clears the pointer.
        if (m_pendingItem)
            m_pendingItem->setCaption(text);
    });
    m_pendingItem = nullptr;
}

void ListView::changeEvent(QEvent* e)
{
    QListView::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        Relayout();
}
