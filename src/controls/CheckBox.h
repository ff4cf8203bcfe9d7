#pragma once
// Check boxes whose outline can be seen in any palette. Styles draw the box
// in colours of their own choosing (Fusion's outline is the window colour a
// little darker: on a dark list it is the list's own colour), so the
// outline is drawn again, in a colour that stands out from what is around
// the box by the contrast graphics need.
#include <QCheckBox>

class QPainter;

// A one-pixel outline on the edge of `box`, in a colour that stands out from
// `background` and leans towards `text`.
void paintBoxOutline(QPainter& painter, const QRect& box, const QColor& text, const QColor& background);

// A check box on a window's background.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
