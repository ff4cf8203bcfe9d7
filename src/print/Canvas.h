#pragma once
// The drawing surface of a print job. Figures are whole device units; text
// is anchored at its top left corner; rectangles, like the clip rectangle,
// run from their left/top edge up to, not including, their right/bottom edge.
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPoint>
#include <QString>

class QPainter;

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect&) const = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    // Takes over another font; see printFont() for how its size carries over.
    virtual void setFont(const QFont& font) = 0;
    virtual void setPenColor(const QColor& color) = 0;
    virtual void setPenStyle(Qt::PenStyle style) = 0;
    virtual void setPenWidth(int width) = 0;
    virtual int textWidth(const QString& text) = 0;
    virtual int textHeight(const QString& text) = 0;
    // For a printer page: the printable area, origin at its top left corner.
    virtual TRect clipRect() = 0;
    virtual void textOut(int x, int y, const QString& text) = 0;
    virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
};

// A font as a canvas of another resolution takes it: the point size is what
// carries over, so a font sized in screen pixels is first given the point
// size it has on the screen.
QFont printFont(const QFont& font);

// A canvas drawing with a QPainter; the printer's canvas for real jobs.
class PainterCanvas : public Canvas {
public:
    explicit PainterCanvas(QPainter& painter) : m_painter(painter) {}

    void setFont(const QFont& font) override;
    void setPenColor(const QColor& color) override;
    void setPenStyle(Qt::PenStyle style) override;
    void setPenWidth(int width) override;
    int textWidth(const QString& text) override;
    int textHeight(const QString& text) override;
    TRect clipRect() override;
    void textOut(int x, int y, const QString& text) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;

private:
    QPainter& m_painter;
    QPen m_pen;
    QPoint m_position;
};
