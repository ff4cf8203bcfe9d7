#include "print/Printer.h"

#include <QCoreApplication>

namespace {
constexpr int kPdfResolution = 600;
} // namespace

QtPrinter::QtPrinter() : m_printer(QPrinter::HighResolution) // figures in the printer's own device units
{
}

QtPrinter::~QtPrinter()
{
    if (m_painter.isActive())
        m_painter.end();
}

void QtPrinter::BeginDoc()
{
    if (m_painter.isActive())
        throw EPrinter(QCoreApplication::translate("Printer", "Printing in progress"));
    // Copies are print jobs of their own; each job prints the document once.
    m_printer.setCopyCount(1);
    m_printer.setDocName(QString());
    // A PDF file has no resolution of its own: it gets a laser printer's, at
    // which the printout's pen widths and gaps in device units read well.
    if (m_printer.outputFormat() == QPrinter::PdfFormat)
        m_printer.setResolution(kPdfResolution);
    if (!m_painter.begin(&m_printer)) {
        if (!m_printer.outputFileName().isEmpty())
            throw cannotCreateFile(m_printer.outputFileName());
        throw EPrinter(QCoreApplication::translate("Printer", "The printer %1 cannot start a print job")
                           .arg(m_printer.printerName()));
    }
}

void QtPrinter::EndDoc()
{
    if (!m_painter.isActive())
        throw EPrinter(QCoreApplication::translate("Printer", "Printer is not currently printing"));
    if (!m_painter.end() || m_printer.printerState() == QPrinter::Error)
        throw EPrinter(QCoreApplication::translate("Printer", "The print job could not be finished"));
}

void QtPrinter::NewPage()
{
    if (!m_painter.isActive())
        throw EPrinter(QCoreApplication::translate("Printer", "Printer is not currently printing"));
    if (!m_printer.newPage())
        throw EPrinter(QCoreApplication::translate("Printer", "The printer cannot start a new page"));
}

void printCopies(Printer& printer, int copies, const std::function<void(Canvas&)>& draw)
{
    for (int copy = 0; copy < copies; ++copy) {
        printer.BeginDoc();
        try {
            draw(printer.canvas());
        } catch (...) {
            try {
                printer.EndDoc();
            } catch (...) {
                // The drawing's failure is the one to report.
            }
            throw;
        }
        printer.EndDoc();
    }
}

namespace {
QtPrinter* g_system = nullptr;
Printer* g_printer = nullptr;
} // namespace

Printer& printer()
{
    if (g_printer)
        return *g_printer;
    if (!g_system) {
        g_system = new QtPrinter;
        // Gone with the application, before the print plugins it uses.
        qAddPostRoutine([] {
            delete g_system;
            g_system = nullptr;
        });
    }
    return *g_system;
}

void setPrinter(Printer* replacement) { g_printer = replacement; }
