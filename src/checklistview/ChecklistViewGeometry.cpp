// Where the list's items are on screen: the columns laid out by
// ColumnLayout, the scroll bars, what is at a point, where the keys move the
// focus, and painting the rows in sight. The item view base leaves all of
// this to the view.
#include "checklistview/ChecklistView.h"

#include "checklistview/ChecklistDelegate.h"

#include <QApplication>
#include <QHoverEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QWheelEvent>
#include <algorithm>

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
    return itemsLayout().rect(index.row()).translated(-horizontalOffset(), -verticalOffset());
}

QModelIndex ChecklistView::indexAt(const QPoint& point) const
{
    const int row = itemsLayout().rowAt(point + QPoint(horizontalOffset(), verticalOffset()));
    return row < 0 ? QModelIndex() : m_items->index(row);
}

void ChecklistView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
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
        move = Move::Left;
        break;
    case MoveRight:
        move = Move::Right;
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
    const QRect area = rect.normalized().translated(horizontalOffset(), verticalOffset());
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
                region += layout.rect(row).translated(-offset);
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
    layout.forEachRunIn(e->rect().translated(offset), [&](int first, int last) {
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = m_items->index(row);
            option.rect = layout.rect(row).translated(-offset);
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
