/*
 * Draws a print job's pages through a QPainter held by reference, turning the canvas's text
 * anchors and rectangle edges into the painter's. The pen is kept here and handed to the painter
 * after each change; the line position is kept here too, so moveTo() sets where the next lineTo()
 * starts.
 */
#include "print/Canvas.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>

QFont printFont(const QFont& font)
{
    QFont out(font);
    if (font.pixelSize() > 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        // 16 pixels on a 96 dpi screen become 12 points; a font sized in points reports a pixel
        // size of -1 and passes unchanged.
        out.setPointSizeF(font.pixelSize() * 72.0 / dpi);
    }
    return out;
}

void PainterCanvas::setFont(const QFont& font)
{
    // A point size is measured at the device's resolution by the painter itself.
    m_painter.setFont(QFont(printFont(font), m_painter.device()));
}

void PainterCanvas::setPenColor(const QColor& color)
{
    m_pen.setColor(color);
    m_painter.setPen(m_pen);
}

void PainterCanvas::setPenStyle(Qt::PenStyle style)
{
    m_pen.setStyle(style);
    m_painter.setPen(m_pen);
}

void PainterCanvas::setPenWidth(int width)
{
    m_pen.setWidth(width);
    // Wide pens end and join round, as the printers' own pens do.
    m_pen.setCapStyle(Qt::RoundCap);
    m_pen.setJoinStyle(Qt::RoundJoin);
    m_painter.setPen(m_pen);
}

int PainterCanvas::textWidth(const QString& text) { return m_painter.fontMetrics().horizontalAdvance(text); }

int PainterCanvas::textHeight(const QString&) { return m_painter.fontMetrics().height(); }

TRect PainterCanvas::clipRect()
{
    const QPaintDevice* device = m_painter.device();
    return device ? TRect{0, 0, device->width(), device->height()} : TRect{};
}

void PainterCanvas::textOut(int x, int y, const QString& text)
{
    // drawText() takes the baseline, one ascent below the text's top.
    m_painter.drawText(x, y + m_painter.fontMetrics().ascent(), text);
}

void PainterCanvas::rectangle(int x1, int y1, int x2, int y2)
{
    // QPainter's outline includes the far edge; the canvas's excludes it.
    m_painter.setBrush(Qt::NoBrush);
    // From 2 to 12 the width passed is 9, and the outline covers 2 to 11.
    m_painter.drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

void PainterCanvas::moveTo(int x, int y) { m_position = QPoint(x, y); }

void PainterCanvas::lineTo(int x, int y)
{
    m_painter.drawLine(m_position, QPoint(x, y));
    m_position = QPoint(x, y);
}
