/*
 * Repaints a check box's outline after the style has drawn it, with colours taken from the palette
 * group that matches the widget's enabled and active state.
 */
#include "controls/CheckBox.h"

#include "core/Contrast.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

void paintBoxOutline(QPainter& painter, const QRect& box, const QColor& text, const QColor& background)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 makes the pen cosmetic: one pixel wide under any painter scaling.
    painter.setPen(QPen(boxOutline(text, background), 0));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel past the rectangle's width and height, so a 16 by 16 box is
    // passed as 15 by 15 to stay inside.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.restore();
}

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

void CheckBox::paintEvent(QPaintEvent* event)
{
    // Must come first, or the style would paint over the outline.
    QCheckBox::paintEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const QPalette::ColorGroup group = !isEnabled()     ? QPalette::Disabled
                                     : isActiveWindow() ? QPalette::Active
                                                        : QPalette::Inactive;
    const QColor background = palette().color(group, backgroundRole());
    // A box reached with the keyboard keeps the style's highlight for it.
    const bool keyboardFocus = (option.state & QStyle::State_HasFocus)
                            && (option.state & QStyle::State_KeyboardFocusChange);
    const QColor lean = palette().color(group, keyboardFocus ? QPalette::Highlight : foregroundRole());
    QPainter painter(this);
    paintBoxOutline(painter, box, lean, background);
}
