#pragma once
// A canvas that records what is drawn on it as readable lines, and a printer
// around it that records its jobs and pages in the same record. Text is
// measured with the font at the canvas's resolution, as on a printer.
#include "print/Canvas.h"
#include "print/Printer.h"

#include <QImage>
#include <QStringList>

class RecordingCanvas : public Canvas {
public:
    // A page of the given printable size at the given resolution (dots per inch).
    explicit RecordingCanvas(TRect clip = {0, 0, 4800, 6600}, int dpi = 600);

    // Lines such as "text 0,0 Heading", "pen width 5", "rect 2,2 18,18",
    // "move 2,2", "line 13,13"; measuring is not recorded.
    QStringList record;
    TRect clip;
    QFont font() const { return m_font; }

    void setFont(const QFont& font) override;
    void setPenColor(const QColor& color) override;
    void setPenStyle(Qt::PenStyle style) override;
    void setPenWidth(int width) override;
    int textWidth(const QString& text) override;
    int textHeight(const QString& text) override;
    TRect clipRect() override { return clip; }
    void textOut(int x, int y, const QString& text) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;

private:
    QImage m_device; // carries the resolution for the font metrics
    QFont m_font;
};

// Records "begin", "new page" and "end" into its canvas's record. Installs
// itself as the printer in force while it lives.
class RecordingPrinter : public Printer {
public:
    RecordingPrinter();
    ~RecordingPrinter() override;

    RecordingCanvas page;
    int jobs = 0;
    bool printing = false;
    // Makes NewPage fail as a printer does, after this many pages (-1: never).
    int failAfterPages = -1;

    void BeginDoc() override;
    void EndDoc() override;
    void NewPage() override;
    Canvas& canvas() override { return page; }

private:
    int m_pages = 0;
};
