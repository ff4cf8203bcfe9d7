#include "checklistview/ChecklistView.h"

#include "checklist/ItemFinder.h"
#include "checklistview/AdvanceCache.h"
#include "checklistview/ChecklistAccessibility.h"
#include "checklistview/ChecklistDelegate.h"
#include "checklistview/KnownCaptions.h"
#include "widgets/Application.h"
#include "widgets/MessageDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>

namespace {

// As much of a caption as is shown (ChecklistDelegate::shownCaption), to measure.
QAnyStringView shownPart(QAnyStringView text)
{
    if (text.size() <= ChecklistDelegate::kShownChars)
        return text;
    return text.visit([](auto view) { return QAnyStringView(view.first(ChecklistDelegate::kShownChars)); });
}

} // namespace

ChecklistView::ChecklistView(QWidget* parent) : ChecklistView(nullptr, parent) {}

ChecklistView::ChecklistView(ListItems* items, QWidget* parent)
    : QAbstractItemView(parent), m_items(items ? items : new ListItems(this)), m_delegate(new ChecklistDelegate(this)),
      m_known(new KnownCaptions(m_items, this))
{
    m_typeAheadFind = new BackgroundFind(m_items, this);
    connect(m_typeAheadFind, &BackgroundFind::finished, this, [this] { typeAheadFound(); });
    installAccessibility();
    setModel(m_items);
    setItemDelegate(m_delegate);
    setAttribute(Qt::WA_MacShowFocusRect);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    m_items->OnBeforePublish = [this] { beforePublish(); };
    m_items->OnCaptionSet = [this](const ListItem* item) { captionSet(item); };
    m_items->OnAfterPublish = [this] { afterPublish(); };
    // An open editor stays with its row, not its item: it goes as with a reset.
    m_items->OnCanKeepRows = [this] { return !m_editing && state() != EditingState; };
    // A row more or less moves every item after it.
    const auto moved = [this] {
        m_known->rowsMoved();
        applyLayout();
    };
    connect(m_items, &QAbstractItemModel::modelReset, this, moved);
    connect(m_items, &QAbstractItemModel::layoutChanged, this, moved);
    connect(m_items, &QAbstractItemModel::rowsInserted, this, moved);
    connect(m_items, &QAbstractItemModel::rowsRemoved, this, moved);
    connect(m_items, &ListItems::itemAboutToBeDeleted, this, [this](ListItem* item) {
        auto forget = [item](ListItem*& p) {
            if (!item || p == item)
                p = nullptr;
        };
        if (!item) { // the list is emptied: nothing is wider than "New Item"
            m_widestItem = nullptr;
            m_widestEstimate = 0;
            m_known->emptied();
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
        if (m_publishing)
            return;
        m_current = itemAt(current);
        // Another item made current (a click, an arrow key, the find bar)
        // overtakes letters still being looked for.
        if (!m_typeAheadSelecting)
            cancelTypeAhead();
    });
    Relayout();
}

QModelIndex ChecklistView::indexOf(const ListItem* item) const
{
    if (!item || m_items->Updating())
        return {};
    return m_items->index(item->Index());
}

ListItem* ChecklistView::itemAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_items->Count())
        return nullptr;
    return m_items->Item(index.row());
}

void ChecklistView::setSelected(ListItem* item)
{
    m_selected = item;
    if (m_items->Updating())
        return;
    if (item)
        selectionModel()->select(indexOf(item), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
}

void ChecklistView::setItemFocused(ListItem* item)
{
    m_current = item;
    if (!m_items->Updating())
        selectionModel()->setCurrentIndex(indexOf(item), QItemSelectionModel::NoUpdate);
}

ListItem* ChecklistView::GetItemAt(int x, int y) const { return itemAt(indexAt(QPoint(x, y))); }

QStyleOptionViewItem ChecklistView::optionFor(const QModelIndex& index) const
{
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(index);
    return opt;
}

QRect ChecklistView::LabelRect(const ListItem* item) const
{
    const QModelIndex idx = indexOf(item);
    return idx.isValid() ? m_delegate->labelRect(optionFor(idx), idx) : QRect();
}

QRect ChecklistView::CheckRect(const ListItem* item) const
{
    const QModelIndex idx = indexOf(item);
    return idx.isValid() ? m_delegate->checkRect(optionFor(idx), idx) : QRect();
}

void ChecklistView::MakeVisible(ListItem* item)
{
    const QModelIndex idx = indexOf(item);
    if (idx.isValid())
        scrollTo(idx, QAbstractItemView::EnsureVisible);
}

void ChecklistView::EditCaption(ListItem* item)
{
    const QModelIndex idx = indexOf(item);
    if (!idx.isValid())
        return;
    setFocus();
    edit(idx, QAbstractItemView::AllEditTriggers, nullptr);
}

bool ChecklistView::IsEditing() const { return state() == QAbstractItemView::EditingState; }

void ChecklistView::commitEdit()
{
    // Commands call this first: whether a menu or a dialog already took the
    // focus from the editor (and so closed it) depends on the platform.
    QWidget* editor = m_editing ? indexWidget(indexOf(m_editing)) : nullptr;
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

ListItem* ChecklistView::FindCaption(int startIndex, const QString& value) const
{
    const int n = m_items->Count();
    if (n == 0)
        return nullptr;
    const int start = (startIndex >= 0 && startIndex < n) ? startIndex : -1;
    // Letter case folds one code unit to one, so only captions of the same
    // length can match: most are passed over without comparing.
    const qsizetype length = value.size();
    if (!m_known->mayHold(value))
        return nullptr;
    for (int step = 1; step <= n; ++step) {
        const int i = (start + step) % n;
        if (i == start)
            break; // the start item is not compared with itself
        if (step + 16 <= n)
            __builtin_prefetch(m_items->Item((start + step + 16) % n));
        ListItem* item = m_items->Item(i);
        const QAnyStringView text = item->Text();
        if (text.size() == length && QAnyStringView::compare(text, value, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

void ChecklistView::setViewStyle(TViewStyle style)
{
    if (m_viewStyle == style)
        return;
    m_viewStyle = style;
    if (style == vsList)
        Relayout();
}

ChecklistView::~ChecklistView()
{
    // Items that outlive the view no longer reach it.
    m_items->OnBeforePublish = nullptr;
    m_items->OnCaptionSet = nullptr;
    m_items->OnAfterPublish = nullptr;
    m_items->OnCanKeepRows = nullptr;
}

void ChecklistView::captionSet(const ListItem* item)
{
    // The widest caption is kept as captions are set, each measured while
    // its text is at hand; only narrowing the widest one, deleting it or a
    // new font sends Relayout through all captions again.
    m_known->captionSet(item);
    if (!m_widthValid || !m_advances)
        return;
    const int w = m_advances->width(shownPart(item->Text()));
    if (w > m_widestEstimate) {
        m_widestEstimate = w;
        m_widestItem = item;
    } else if (item == m_widestItem) {
        m_widthValid = false;
    }
}

void ChecklistView::Relayout()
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
            prefetchItemsAhead(std::size_t(i), std::size_t(n), [this](std::size_t j) { return m_items->Item(int(j)); });
            const ListItem* item = m_items->Item(i);
            const int w = m_advances->width(shownPart(item->Text()));
            if (w > m_widestEstimate) {
                m_widestEstimate = w;
                m_widestItem = item;
            }
        }
        m_widthValid = true;
    }
    // The widest caption laid out for real, in case its shaping is wider
    // than its characters (combining marks, ligatures of other scripts).
    m_textWidth =
        std::max({fm.horizontalAdvance(QCoreApplication::translate("MainWindow", "New Item")), m_widestEstimate,
                  m_widestItem ? fm.horizontalAdvance(ChecklistDelegate::shownCaption(m_widestItem->Caption())) : 0});
    const int textWidth = m_textWidth;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, this) + 1;
    const int height = std::max(fm.height(), indicatorHeight) + 4;
    m_delegate->m_itemSize = QSize(indicator + textWidth + 6 * margin + 8, height);
    applyLayout();
}

void ChecklistView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Screen readers follow the focus through the items by this event.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void ChecklistView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (QAccessible::isActive()) {
        const QModelIndex added = selected.isEmpty() ? QModelIndex() : QModelIndex(selected.constFirst().topLeft());
        if (added.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            event.setChild(added.row());
            QAccessible::updateAccessibility(&event);
        }
        const QModelIndex removed = deselected.isEmpty() ? QModelIndex()
                                                         : QModelIndex(deselected.constFirst().topLeft());
        if (removed.isValid() && removed.row() < m_items->rowCount()) {
            QAccessibleEvent event(this, QAccessible::SelectionRemove);
            event.setChild(removed.row());
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void ChecklistView::beforePublish()
{
    m_publishing = true;
    m_keepScroll = horizontalScrollBar()->value();
}

void ChecklistView::afterPublish()
{
    m_known->published();
    Relayout();
    // The rows may have been kept, each showing another item now.
    if (m_selected)
        selectionModel()->select(indexOf(m_selected), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex(m_current ? indexOf(m_current) : QModelIndex(), QItemSelectionModel::NoUpdate);
    horizontalScrollBar()->setValue(m_keepScroll);
    m_publishing = false;
}

void ChecklistView::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    m_pressOnCheck = false;
    const QModelIndex idx = indexAt(pos);
    if (idx.isValid() && e->button() == Qt::LeftButton && m_delegate->checkRect(optionFor(idx), idx).contains(pos)) {
        m_pressOnCheck = true;
        if (ListItem* item = itemAt(idx))
            item->setChecked(!item->Checked());
    }
    QAbstractItemView::mousePressEvent(e);
    emit mouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
}

void ChecklistView::setDragData(std::function<QMimeData*(const ListItem*)> carried)
{
    m_dragData = std::move(carried);
    setDragDropMode(m_dragData ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
}

void ChecklistView::startDrag(Qt::DropActions)
{
    // A press on a check box ticks; moving on from it drags nothing.
    ListItem* item = itemAt(currentIndex());
    if (!m_dragData || !item || m_pressOnCheck)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(m_dragData(item));
    drag->exec(Qt::CopyAction);
}

void ChecklistView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A quick second press on a check box is a second press, not a double click.
    const QPoint pos = e->position().toPoint();
    const QModelIndex idx = indexAt(pos);
    if (idx.isValid() && e->button() == Qt::LeftButton && m_delegate->checkRect(optionFor(idx), idx).contains(pos)) {
        mousePressEvent(e);
        return;
    }
    QAbstractItemView::mouseDoubleClickEvent(e);
}

bool ChecklistView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger == SelectedClicked && m_pressOnCheck)
        return false;
    const bool opened = QAbstractItemView::edit(index, trigger, event);
    if (opened)
        m_editing = itemAt(index);
    return opened;
}

void ChecklistView::keyPressEvent(QKeyEvent* e)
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
    QAbstractItemView::keyPressEvent(e);
    if (m_selected != selected || m_items->CheckedCount() != checked)
        emit keyChanged();
}

void ChecklistView::keyboardSearch(const QString& search)
{
    if (m_items->rowCount() == 0 || m_items->Updating())
        return;
    // Keys typed in quick succession add up; after a pause a search starts
    // anew, past the current item. Whether a key came quickly is judged as
    // it comes, not when its turn to be looked for comes.
    const bool quick = m_typedAt.isValid() && m_typedAt.restart() <= QApplication::keyboardInputInterval();
    if (!m_typedAt.isValid())
        m_typedAt.start();
    m_typedLetters.push_back({search, quick});
    typeAheadSlice(true);
}

void ChecklistView::startTypeAhead(const TypedLetters& letters)
{
    m_typeAhead = {};
    const int count = m_items->rowCount();
    if (count == 0)
        return;
    const QModelIndex current = currentIndex();
    bool skipCurrent = false;
    if (letters.text.isEmpty() || !letters.quick) {
        m_typed = letters.text;
        skipCurrent = current.isValid();
    } else {
        m_typed += letters.text;
    }
    // The same letter again ("aaa") goes on to the next item starting with it.
    QString text = m_typed;
    if (m_typed.size() > 1 && m_typed.count(m_typed.back()) == m_typed.size()) {
        text = m_typed.back();
        skipCurrent = true;
    }
    int from = current.isValid() ? current.row() : 0;
    if (skipCurrent)
        from = from + 1 < count ? from + 1 : 0;
    const CaptionMatcher matcher(text, Qt::CaseInsensitive, CaptionMatcher::StartsWith);
    // Up to this many items are read here in a slice or two; beyond, copying
    // the captions' views costs this thread less than reading them.
    constexpr int kHereItems = 32768;
    if (!matcher.isEmpty() && count > std::min(kHereItems, m_typeAheadSliceItems))
        m_typeAheadFind->start(matcher, from, true, false);
    else
        m_typeAhead = FindJob(matcher, from, true);
}

void ChecklistView::typeAheadFound()
{
    const ListItem* selected = m_selected;
    const FindHit hit = m_typeAheadFind->hit();
    if (hit.index >= 0) {
        m_typeAheadSelecting = true;
        setCurrentIndex(m_items->index(hit.index));
        m_typeAheadSelecting = false;
    }
    if (m_selected != selected)
        emit keyChanged();
    if (!m_typedLetters.empty())
        typeAheadSlice(false);
}

void ChecklistView::typeAheadSlice(bool inKeyPress)
{
    // A slice is what a frame has room for beside the key that started it;
    // the rest waits for the next turn of the event loop.
    constexpr qint64 kSliceNs = 4'000'000;
    constexpr int kStep = 4096; // items between looks at the clock
    QElapsedTimer clock;
    clock.start();
    const ListItem* selected = m_selected;
    int budget = m_typeAheadSliceItems;
    bool more = true;
    while (more) {
        if (m_items->Updating())
            break; // the items are not where the view shows them: later
        if (m_typeAheadFind->running()) {
            more = false; // the worker tells when it is done
            break;
        }
        if (m_typeAhead.done()) {
            if (m_typedLetters.empty()) {
                more = false;
                break;
            }
            const TypedLetters letters = std::move(m_typedLetters.front());
            m_typedLetters.pop_front();
            startTypeAhead(letters);
            continue;
        }
        if (budget <= 0 || clock.nsecsElapsed() >= kSliceNs)
            break;
        const int step = std::min(kStep, budget);
        budget -= step;
        m_typeAhead.run(*m_items, step);
        if (!m_typeAhead.searched() && !m_typeAhead.done())
            continue;
        // Found (or not found anywhere): the count of matches that would
        // follow is the find bar's business, not this search's.
        const FindHit hit = m_typeAhead.hit();
        m_typeAhead = {};
        if (hit.index >= 0) {
            m_typeAheadSelecting = true;
            setCurrentIndex(m_items->index(hit.index));
            m_typeAheadSelecting = false;
        }
    }
    // The next slice comes as a posted call, behind what is already
    // waiting for the event loop.
    if (more && !m_typeAheadPosted) {
        m_typeAheadPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_typeAheadPosted = false;
                if (isTypeAheadPending())
                    typeAheadSlice(false);
            },
            Qt::QueuedConnection);
    }
    // A key press tells the window itself; a later slice must.
    if (!inKeyPress && m_selected != selected)
        emit keyChanged();
}

void ChecklistView::cancelTypeAhead()
{
    m_typeAhead = {};
    m_typeAheadFind->cancel();
    m_typedLetters.clear();
}

void ChecklistView::contextMenuEvent(QContextMenuEvent* e)
{
    if (!PopupMenu) {
        QAbstractItemView::contextMenuEvent(e);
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

void ChecklistView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Every item has the same size, so a change only needs a repaint; the
    // list view's own handling would lay out the whole list again. Of many
    // rows, even the item view's own handling asks each for its rectangle:
    // the whole viewport is repainted instead.
    const bool many = bottomRight.row() - topLeft.row() >= 64;
    if (!many)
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
    if (!many) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            viewport()->update(visualRect(m_items->index(row)));
    } else {
        viewport()->update();
    }
}

// The base class repaints the whole list when the focus comes or goes, as
// it must where rows look different without the focus. Opening and closing
// the editor moves the focus each time, so that is done only where needed.
// No item takes the focus by itself when the list gets it, unlike the base
// class: the first Down goes to the first item, as in the desktop's own
// lists.
void ChecklistView::focusInEvent(QFocusEvent*)
{
    const QModelIndex current = currentIndex();
    setAttribute(Qt::WA_InputMethodEnabled, current.isValid() && (current.flags() & Qt::ItemIsEditable));
    focusRepaint();
}

void ChecklistView::focusOutEvent(QFocusEvent*) { focusRepaint(); }

void ChecklistView::focusRepaint()
{
    // The frame, which a style may draw differently with the focus.
    update(QRegion(rect()) - QRegion(contentsRect()));
    // Without the focus the rows are drawn in the inactive colours.
    const QPalette& colours = palette();
    if (!colours.isEqual(QPalette::Active, QPalette::Inactive))
        viewport()->update();
    else if (const QModelIndex current = currentIndex(); current.isValid())
        viewport()->update(visualRect(current)); // the focus mark
}

void ChecklistView::commitData(QWidget* editor)
{
    // Taken now, stored once the editor is gone: the edited handler may show
    // a modal message, which must not find the editor still open.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        m_pendingItem = m_editing;
        m_pendingText = line->text();
        m_hasPending = true;
    }
}

void ChecklistView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QAbstractItemView::closeEditor(editor, hint);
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

void ChecklistView::changeEvent(QEvent* e)
{
    QAbstractItemView::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        Relayout();
}

// ---------------------------------------------------------------- geometry
// Where the list's items are on screen: the columns laid out by
// ColumnLayout, the scroll bars, what is at a point, where the keys move the
// focus, and painting the rows in sight. The item view base leaves all of
// this to the view.

ColumnLayout ChecklistView::itemsLayout() const
{
    // A column is as high as the viewport at its largest less a horizontal
    // scroll bar, whether one is shown or not: the bar coming or going then
    // moves no item.
    int room = maximumViewportSize().height();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        int frame = 0;
        if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this)) {
            QStyleOption option;
            option.initFrom(this);
            frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
        }
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, horizontalScrollBar()) + frame;
    }
    return {m_items->rowCount(), m_delegate->m_itemSize, room};
}

void ChecklistView::applyLayout()
{
    if (itemsLayout() == m_laidOut)
        return;
    doItemsLayout();
}

void ChecklistView::doItemsLayout()
{
    m_laidOut = itemsLayout();
    QAbstractItemView::doItemsLayout(); // the scroll bars, open editors and a repaint
}

void ChecklistView::updateGeometries()
{
    const ColumnLayout layout = itemsLayout();
    const QSize contents = layout.contents();
    QScrollBar* across = horizontalScrollBar();
    across->setSingleStep(std::max(1, layout.item.width()));
    across->setPageStep(viewport()->width());
    across->setRange(0, std::max(0, contents.width() - viewport()->width()));
    // Columns fit the room; only a view lower than one item scrolls down.
    QScrollBar* down = verticalScrollBar();
    down->setSingleStep(std::max(1, layout.item.height()));
    down->setPageStep(viewport()->height());
    down->setRange(0, std::max(0, contents.height() - viewport()->height()));
    QAbstractItemView::updateGeometries();
}

void ChecklistView::resizeEvent(QResizeEvent* e)
{
    QAbstractItemView::resizeEvent(e);
    applyLayout();
}

QRect ChecklistView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != m_items)
        return {};
    return mirrored(itemsLayout().rect(index.row()).translated(-horizontalOffset(), -verticalOffset()));
}

QRect ChecklistView::mirrored(const QRect& rect) const
{
    return isRightToLeft() ? QStyle::visualRect(Qt::RightToLeft, viewport()->rect(), rect) : rect;
}

QModelIndex ChecklistView::indexAt(const QPoint& point) const
{
    const QPoint logical = isRightToLeft() ? QPoint(viewport()->width() - 1 - point.x(), point.y()) : point;
    const int row = itemsLayout().rowAt(logical + QPoint(horizontalOffset(), verticalOffset()));
    return row < 0 ? QModelIndex() : m_items->index(row);
}

void ChecklistView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Worked out as laid out left to right: right to left, the columns and
    // the scroll bar are both mirrored.
    const QRect rect = mirrored(visualRect(index));
    if (rect.isEmpty())
        return;
    const QRect area = viewport()->rect();
    QScrollBar* across = horizontalScrollBar();
    int value = across->value();
    if (hint == PositionAtCenter)
        value += rect.left() - (area.width() - rect.width()) / 2;
    else if (rect.left() < area.left())
        value += rect.left();
    else if (rect.right() > area.right())
        value += std::min(rect.left(), rect.right() - area.right());
    across->setValue(value);
    QScrollBar* down = verticalScrollBar();
    if (rect.top() < area.top())
        down->setValue(down->value() + rect.top());
    else if (rect.bottom() > area.bottom())
        down->setValue(down->value() + std::min(rect.top(), rect.bottom() - area.bottom()));
}

QModelIndex ChecklistView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const ColumnLayout layout = itemsLayout();
    if (layout.count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_items->index(0);
    using Move = ColumnLayout::Move;
    Move move;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        move = Move::Up;
        break;
    case MoveDown:
    case MoveNext:
        move = Move::Down;
        break;
    case MoveLeft:
        move = isRightToLeft() ? Move::Right : Move::Left;
        break;
    case MoveRight:
        move = isRightToLeft() ? Move::Left : Move::Right;
        break;
    case MovePageUp:
        move = Move::PageUp;
        break;
    case MovePageDown:
        move = Move::PageDown;
        break;
    case MoveHome:
        move = Move::Home;
        break;
    case MoveEnd:
        move = Move::End;
        break;
    default:
        return current;
    }
    return m_items->index(layout.moved(current.row(), move));
}

int ChecklistView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int ChecklistView::verticalOffset() const { return verticalScrollBar()->value(); }

bool ChecklistView::isIndexHidden(const QModelIndex&) const { return false; }

void ChecklistView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // A click selects the item under it; a dragged rectangle the items it
    // meets, column by column.
    QItemSelection selection;
    const QRect area = mirrored(rect.normalized()).translated(horizontalOffset(), verticalOffset());
    itemsLayout().forEachRunIn(area, [&](int first, int last) {
        selection.select(m_items->index(first), m_items->index(last));
    });
    selectionModel()->select(selection, command);
}

QRegion ChecklistView::visualRegionForSelection(const QItemSelection& selection) const
{
    // Only the rows in sight are asked for: a selection may hold thousands.
    const ColumnLayout layout = itemsLayout();
    QRegion region;
    const QPoint offset(horizontalOffset(), verticalOffset());
    layout.forEachRunIn(viewport()->rect().translated(offset), [&](int first, int last) {
        for (const QItemSelectionRange& range : selection) {
            const int from = std::max(first, range.top()), to = std::min(last, range.bottom());
            for (int row = from; row <= to; ++row)
                region += mirrored(layout.rect(row).translated(-offset));
        }
    });
    return region;
}

void ChecklistView::paintEvent(QPaintEvent* e)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const bool editing = this->state() == EditingState;
    const QItemSelectionModel* selections = selectionModel();
    // The delegate set on the view, which need not be the view's own.
    QAbstractItemDelegate* delegate = itemDelegate();
    QPainter painter(viewport());
    // The layout once for all rows: visualRect would ask the style for it
    // again for each.
    const ColumnLayout layout = itemsLayout();
    const QPoint offset(horizontalOffset(), verticalOffset());
    layout.forEachRunIn(mirrored(e->rect()).translated(offset), [&](int first, int last) {
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = m_items->index(row);
            option.rect = mirrored(layout.rect(row).translated(-offset));
            option.state = state;
            if (selections && selections->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (enabled)
                option.palette.setCurrentColorGroup(QPalette::Normal);
            if (focus && current == index) {
                option.state |= QStyle::State_HasFocus;
                if (editing)
                    option.state |= QStyle::State_Editing;
            }
            option.state.setFlag(QStyle::State_MouseOver, index == m_hover);
            delegate->paint(&painter, option, index);
        }
    });
}

void ChecklistView::wheelEvent(QWheelEvent* e)
{
    // The list scrolls sideways: an up-and-down wheel turns it, as it does
    // the desktop's lists of this kind.
    const QPoint angle = e->angleDelta();
    const QScrollBar* down = verticalScrollBar();
    if (angle.x() == 0 && angle.y() != 0 && down->minimum() == down->maximum()) {
        QWheelEvent across(e->position(), e->globalPosition(), QPoint(e->pixelDelta().y(), e->pixelDelta().x()),
                           QPoint(angle.y(), angle.x()), e->buttons(), e->modifiers(), e->phase(), e->inverted(),
                           e->source());
        QApplication::sendEvent(horizontalScrollBar(), &across);
        e->setAccepted(across.isAccepted());
        return;
    }
    QAbstractItemView::wheelEvent(e);
}

bool ChecklistView::viewportEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hover = indexAt(static_cast<QHoverEvent*>(e)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_hover = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(e);
}
