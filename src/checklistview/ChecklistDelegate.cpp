#include "checklistview/ChecklistDelegate.h"

#include "checklistview/ChecklistView.h"
#include "controls/CheckBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {
// Enough for every item a large screen shows at once; past it all are
// dropped and the items in view laid out again.
constexpr std::size_t MaxCaptions = 2048;
} // namespace

ChecklistDelegate::ChecklistDelegate(ChecklistView* view)
    : QStyledItemDelegate(view), m_view(view)
{
}

ChecklistDelegate::~ChecklistDelegate() = default;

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
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    drawItem(painter, item);
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The item with the keyboard focus always shows the focus mark, selected
    // or not; some styles draw it only after a Tab.
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = option.palette.color(
            (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Base);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    // The box's outline, in a colour that stands out from the row (the
    // style's may not: see CheckBox.h). Last, so that a focus mark that
    // tints the row does not fade it.
    if (item.features & QStyleOptionViewItem::HasCheckIndicator) {
        // Where the box goes does not depend on the caption: asked without
        // it, the style need not lay the caption out to answer.
        QStyleOptionViewItem bare = item;
        bare.text.clear();
        bare.features &= ~QStyleOptionViewItem::HasDisplay;
        bare.state &= ~QStyle::State_HasFocus;
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &bare, widget);
        const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                         : (item.state & QStyle::State_Active)   ? QPalette::Active
                                                                                 : QPalette::Inactive;
        const bool selected = item.state & QStyle::State_Selected;
        paintBoxOutline(*painter, box, item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text),
                        item.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
    }
}

void ChecklistDelegate::drawItem(QPainter* painter, const QStyleOptionViewItem& item) const
{
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Where the caption's rectangle follows the caption's size, the style
    // fills it for a selected item: that item the style draws whole.
    const bool ownText = !item.text.isEmpty()
                      && !(item.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasDecoration))
                      && (item.showDecorationSelected || !(item.state & QStyle::State_Selected));
    const Caption* text = ownText ? &caption(item, style) : nullptr;
    if (!text || !text->layout) {
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        return;
    }
    // What the style draws for the item, in its order: background and box,
    // the caption in the colour for the item's state, the focus mark.
    QStyleOptionViewItem bare = item;
    bare.text.clear();
    bare.features &= ~QStyleOptionViewItem::HasDisplay;
    bare.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);

    const QPoint origin = item.rect.topLeft();
    painter->save();
    painter->setClipRect(item.rect);
    QPalette::ColorGroup group = (item.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(item.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = item.state & QStyle::State_Selected;
    painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    if (item.state & QStyle::State_Editing) {
        painter->setPen(item.palette.color(group, QPalette::Text));
        painter->drawRect(text->textRect.translated(origin).adjusted(0, 0, -1, -1));
    }
    text->layout->draw(painter, text->position + origin);
    if (item.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(item);
        focus.rect = text->focusRect.translated(origin);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup focusGroup = (item.state & QStyle::State_Enabled) ? QPalette::Normal
                                                                                     : QPalette::Disabled;
        focus.backgroundColor = item.palette.color(focusGroup, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

const ChecklistDelegate::Caption& ChecklistDelegate::caption(const QStyleOptionViewItem& item, const QStyle* style) const
{
    if (m_captions.size() >= MaxCaptions && !m_captions.contains(item.text))
        m_captions.clear();
    Caption& c = m_captions[item.text];
    if (c.style == style && c.itemSize == item.rect.size() && c.features == item.features
        && c.direction == item.direction && c.alignment == item.displayAlignment
        && c.decorationSelected == item.showDecorationSelected && c.font == item.font)
        return c;
    c.style = style;
    c.features = item.features;
    c.itemSize = item.rect.size();
    c.direction = item.direction;
    c.alignment = item.displayAlignment;
    c.decorationSelected = item.showDecorationSelected;
    c.font = item.font;
    c.layout.reset();
    // Laid out as the style does it for an item at the origin; every item
    // has its rectangle's size, so only the origin moves.
    QStyleOptionViewItem at = item;
    at.rect.moveTopLeft(QPoint(0, 0));
    c.textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &at, item.widget);
    c.focusRect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &at, item.widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    const QRect textRect = c.textRect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(item.direction);
    textOption.setAlignment(QStyle::visualAlignment(item.direction, item.displayAlignment));
    auto layout = std::make_unique<QTextLayout>(item.text, item.font);
    layout->setTextOption(textOption);
    layout->setCacheEnabled(true); // keeps the shaped glyphs for drawing
    layout->beginLayout();
    qreal height = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout->endLayout();
    // A caption of several lines or too wide for its room the style elides;
    // it draws those itself.
    if (layout->lineCount() != 1 || layout->lineAt(0).naturalTextWidth() > textRect.width())
        return c;
    const QRect layoutRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, item.displayAlignment,
                                                 layout->boundingRect().size().toSize(), textRect);
    if (layoutRect.top() + height <= textRect.top())
        return c; // above the item: the style draws nothing
    c.position = QPointF(textRect.x(), layoutRect.top());
    c.layout = std::move(layout);
    return c;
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
