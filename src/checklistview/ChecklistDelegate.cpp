#include "checklistview/ChecklistDelegate.h"

#include "checklistview/ChecklistView.h"
#include "controls/CheckBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>

ChecklistDelegate::ChecklistDelegate(ChecklistView* view)
    : QStyledItemDelegate(view), m_view(view)
{
}

QSize ChecklistDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return m_itemSize; }

bool ChecklistDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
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

QWidget* ChecklistDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(true);
    (void)option;
    (void)index;
    return editor;
}

void ChecklistDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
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

QRect ChecklistDelegate::checkRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return elementRect(QStyle::SE_ItemViewItemCheckIndicator, option, index);
}

QRect ChecklistDelegate::labelRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return elementRect(QStyle::SE_ItemViewItemText, option, index);
}

QRect ChecklistDelegate::elementRect(QStyle::SubElement element, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    return style->subElementRect(element, &opt, w);
}
