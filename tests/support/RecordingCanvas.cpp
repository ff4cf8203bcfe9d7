/*
 * Turns drawing calls and printer calls into lines of text in one record, so that a whole print
 * job can be compared as a list of strings. Text is measured with the font set last, against a
 * one-pixel image that carries the resolution. The printer writes its job and page lines into its
 * canvas's record, so they stand in order among the drawing lines. BeginDoc has to come before
 * NewPage and EndDoc, which throw EPrinter outside a job.
 */
#include "RecordingCanvas.h"

#include <QFontMetrics>

namespace {
QString penStyleName(Qt::PenStyle style)
{
    switch (style) {
    case Qt::NoPen:
        return QStringLiteral("clear");
    case Qt::SolidLine:
        return QStringLiteral("solid");
    case Qt::DashLine:
        return QStringLiteral("dash");
    case Qt::DotLine:
        return QStringLiteral("dot");
    default:
        // Other styles appear as their enum number: Qt::DashDotLine gives "4".
        return QString::number(int(style));
    }
}
} // namespace

RecordingCanvas::RecordingCanvas(TRect clip_, int dpi) : clip(clip_), m_device(1, 1, QImage::Format_RGB32)
{
    // An image keeps its resolution in dots per metre: 600 dpi gives 600 / 0.0254, rounded to
    // 23622.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

void RecordingCanvas::setFont(const QFont& font)
{
    m_font = QFont(printFont(font), &m_device);
    record << QStringLiteral("font %1 %2pt").arg(m_font.family()).arg(m_font.pointSizeF());
}

void RecordingCanvas::setPenColor(const QColor& color) { record << QStringLiteral("pen color ") + color.name(); }
void RecordingCanvas::setPenStyle(Qt::PenStyle style) { record << QStringLiteral("pen style ") + penStyleName(style); }
void RecordingCanvas::setPenWidth(int width) { record << QStringLiteral("pen width %1").arg(width); }

int RecordingCanvas::textWidth(const QString& text) { return QFontMetrics(m_font, &m_device).horizontalAdvance(text); }

// The text is ignored: the height is the font's, the same for an empty string.
int RecordingCanvas::textHeight(const QString&) { return QFontMetrics(m_font, &m_device).height(); }

void RecordingCanvas::textOut(int x, int y, const QString& text)
{
    record << QStringLiteral("text %1,%2 %3").arg(x).arg(y).arg(text);
}

void RecordingCanvas::rectangle(int x1, int y1, int x2, int y2)
{
    record << QStringLiteral("rect %1,%2 %3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
}

void RecordingCanvas::moveTo(int x, int y) { record << QStringLiteral("move %1,%2").arg(x).arg(y); }
void RecordingCanvas::lineTo(int x, int y) { record << QStringLiteral("line %1,%2").arg(x).arg(y); }

RecordingPrinter::RecordingPrinter() { setPrinter(this); }
RecordingPrinter::~RecordingPrinter() { setPrinter(nullptr); }

void RecordingPrinter::BeginDoc()
{
    if (printing)
        throw EPrinter(QStringLiteral("Printing in progress"));
    printing = true;
    ++jobs;
    // The first page is open as soon as the job begins, without a NewPage.
    m_pages = 1;
    page.record << QStringLiteral("begin");
}

void RecordingPrinter::EndDoc()
{
    if (!printing)
        throw EPrinter(QStringLiteral("Printer is not currently printing"));
    printing = false;
    page.record << QStringLiteral("end");
}

void RecordingPrinter::NewPage()
{
    if (!printing)
        throw EPrinter(QStringLiteral("Printer is not currently printing"));
    // Checked before counting and recording, so a failed page leaves no line and the job stays
    // open. With failAfterPages 2, the first NewPage goes from page 1 to 2 and the second throws.
    if (failAfterPages >= 0 && m_pages >= failAfterPages)
        throw EPrinter(QStringLiteral("The printer cannot start a new page"));
    ++m_pages;
    page.record << QStringLiteral("new page");
}
