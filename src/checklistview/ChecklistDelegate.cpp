#include "checklistview/ChecklistDelegate.h"

#include "checklistview/ChecklistView.h"
#include "controls/CheckBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace {
// Enough for every item a large screen shows at once; past it all are
// dropped and the items in view laid out again.
constexpr std::size_t MaxCaptions = 2048;
// Looks of a bare item: the states of the box, the row and the pointer, a
// few times over while the palette or the font changes.
constexpr std::size_t MaxBare = 64;
} // namespace

ChecklistDelegate::ChecklistDelegate(ChecklistView* view) : QStyledItemDelegate(view), m_view(view) {}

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
    // Opaque: a typed letter then repaints the editor alone, not the row
    // behind it as well.
    editor->setAutoFillBackground(true);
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
        focus.backgroundColor = option.palette.color((option.state & QStyle::State_Selected) ? QPalette::Highlight
                                                                                             : QPalette::Base);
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
    drawBare(painter, bare, style);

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

void ChecklistDelegate::drawBare(QPainter* painter, const QStyleOptionViewItem& bare, QStyle* style) const
{
    const QWidget* widget = bare.widget;
    // A copy looks the same as drawing in place only over a known, plain
    // background (the list's own), at whole pixels and a whole scale.
    const QWidget* target = dynamic_cast<const QWidget*>(painter->device());
    const qreal ratio = target ? target->devicePixelRatioF() : 1.0;
    const QTransform& transform = painter->worldTransform();
    const QBrush& ground = target ? target->palette().brush(target->backgroundRole()) : QBrush();
    const bool copyable = target && target == m_view->viewport() && target->autoFillBackground()
                       && ground.style() == Qt::SolidPattern && ground.color().alpha() == 255
                       && bare.backgroundBrush.style() == Qt::NoBrush && ratio == qRound(ratio)
                       && transform.type() <= QTransform::TxTranslate && transform.dx() == qRound(transform.dx())
                       && transform.dy() == qRound(transform.dy()) && painter->opacity() == 1.0
                       && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!copyable) {
        style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
        return;
    }
    const int scale = qRound(ratio);
    const QRgb background = ground.color().rgba();
    auto same = [&](const Bare& b) {
        return b.style == style && b.size == bare.rect.size() && b.scale == scale && b.state == bare.state
            && b.features == bare.features && b.checkState == bare.checkState && b.direction == bare.direction
            && b.background == background && b.palette == bare.palette && b.font == bare.font;
    };
    auto found = std::find_if(m_bare.begin(), m_bare.end(), same);
    if (found == m_bare.end()) {
        if (m_bare.size() >= MaxBare)
            m_bare.clear();
        Bare b{style,
               bare.rect.size(),
               scale,
               bare.state,
               bare.features,
               bare.checkState,
               bare.direction,
               background,
               bare.palette,
               bare.font,
               QPixmap(bare.rect.size() * scale)};
        b.picture.setDevicePixelRatio(scale);
        b.picture.fill(QColor::fromRgba(background));
        QStyleOptionViewItem at = bare;
        at.rect.moveTopLeft(QPoint(0, 0));
        QPainter p(&b.picture);
        style->drawControl(QStyle::CE_ItemViewItem, &at, &p, widget);
        p.end();
        m_bare.push_back(std::move(b));
        found = m_bare.end() - 1;
    }
    painter->drawPixmap(bare.rect.topLeft(), found->picture);
}

QString ChecklistDelegate::shownCaption(QString caption)
{
    if (caption.size() > kShownChars) {
        // Not between the halves of a character outside the basic plane.
        qsizetype cut = kShownChars;
        if (caption[cut - 1].isHighSurrogate())
            --cut;
        caption.truncate(cut);
        caption += QChar(0x2026);
    }
    return caption;
}

void ChecklistDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = shownCaption(std::move(option->text));
}

const ChecklistDelegate::Caption& ChecklistDelegate::caption(const QStyleOptionViewItem& item,
                                                             const QStyle* style) const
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
