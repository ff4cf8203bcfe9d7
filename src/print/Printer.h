#pragma once
// The printer: print jobs, their pages and the canvas they are drawn on.
// Tests install a recording printer with setPrinter(); the program prints
// through the system's printer, a QPrinter set up by the print dialog.
#include "core/Exceptions.h"
#include "print/Canvas.h"

#include <QPainter>
#include <QPrinter>
#include <functional>

TK_DECLARE_EXCEPTION(EPrinter, Exception)

class Printer {
public:
    virtual ~Printer() = default;
    // Begins a print job, which opens its first page.
    virtual void BeginDoc() = 0;
    // Ends the job, which closes its last page.
    virtual void EndDoc() = 0;
    virtual void NewPage() = 0;
    virtual Canvas& canvas() = 0;
    // The QPrinter the print dialog sets up; none for the printers of tests.
    virtual QPrinter* device() { return nullptr; }
};

// Prints on a QPrinter: a real printer, or a PDF file.
class QtPrinter : public Printer {
public:
    QtPrinter();
    ~QtPrinter() override;

    void BeginDoc() override;
    void EndDoc() override;
    void NewPage() override;
    Canvas& canvas() override { return m_canvas; }
    QPrinter* device() override { return &m_printer; }

private:
    QPrinter m_printer;
    QPainter m_painter;
    PainterCanvas m_canvas{m_painter};
};

// Prints `copies` copies on `printer`, each a job of its own: `draw` fills
// the job's pages. A failure ends its job and the copies after it and
// reaches the caller.
void printCopies(Printer& printer, int copies, const std::function<void(Canvas&)>& draw);

// The printer in force. Never null: the system's printer unless a test
// installed another.
Printer& printer();
// Installs a replacement (not owned); nullptr puts the system's printer back.
void setPrinter(Printer* replacement);
