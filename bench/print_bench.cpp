// Printing a large checklist through the Print command into a PDF file
// (Qt's PDF output at the resolution the program gives it), and the layout
// and drawing alone on a canvas that records nothing.
#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "WindowParts.h"
#include "core/ProgramIdentity.h"
#include "diagnostics/DebugLog.h"
#include "print/PrintLayout.h"
#include "print/Printer.h"
#include "widgets/Application.h"
#include "window/AboutBox.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

QTemporaryDir* g_dir = nullptr;
ScriptedDialogs* g_dialogs = nullptr;

struct Window {
    AboutBox about;
    MainWindow form;
    explicit Window(int count)
    {
        frmAbout = &about;
        partOf<DebugLog>(form, "DebugLog1")->setLogFile(g_dir->filePath(QStringLiteral("DebugLog.Txt")));
        form.show();
        QApplication::processEvents();
        std::mt19937 rng(1);
        static const char* words[] = {"milk", "Bread", "eggs",  "Call",   "plumber", "pay",  "rent", "Buy",    "stamps",
                                      "fix",  "bike",  "Water", "plants", "email",   "Anna", "book", "flights"};
        // Filled as a load fills it: one refresh at the end, not one per item.
        form.document().appendItems(count, [&rng](int, ListItem* item) {
            item->setCaption(QStringLiteral("%1 %2 %3").arg(words[rng() % 17], words[rng() % 17]).arg(rng() % 100000));
            item->setChecked(rng() % 5 == 0);
        });
        QApplication::processEvents();
    }
    ~Window()
    {
        form.document().setModified(false);
        frmAbout = nullptr;
    }
};

// File > Print, one copy, into a PDF file.
void BM_PrintToPdf(benchmark::State& state)
{
    Window w(int(state.range(0)));
    QPrinter* device = printer().device();
    const QString pdf = g_dir->filePath(QStringLiteral("list.pdf"));
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setOutputFileName(pdf);
    device->setPageSize(QPageSize(QPageSize::A4));
    for (auto _ : state) {
        g_dialogs->prints = {1};
        actionOf(w.form, "Print1")->trigger();
        if (!g_dialogs->questions.empty()) {
            state.SkipWithError(g_dialogs->questions.back().message.toStdString().c_str());
            break;
        }
    }
    state.counters["pdf_bytes"] = double(QFileInfo(pdf).size());
}

// A canvas that measures like the printer and draws nothing: the cost of
// the layout and of walking the items.
class NullCanvas : public Canvas {
public:
    explicit NullCanvas(QPaintDevice* device) : m_device(device) {}
    void setFont(const QFont& font) override { m_metrics = QFontMetrics(QFont(printFont(font), m_device), m_device); }
    void setPenColor(const QColor&) override {}
    void setPenStyle(Qt::PenStyle) override {}
    void setPenWidth(int) override {}
    int textWidth(const QString& text) override { return m_metrics.horizontalAdvance(text); }
    int textHeight(const QString&) override { return m_metrics.height(); }
    TRect clipRect() override { return {0, 0, m_device->width(), m_device->height()}; }
    void textOut(int, int, const QString& text) override { benchmark::DoNotOptimize(text.size()); }
    void rectangle(int x1, int, int, int) override { benchmark::DoNotOptimize(x1); }
    void moveTo(int, int) override {}
    void lineTo(int x, int) override { benchmark::DoNotOptimize(x); }

private:
    QPaintDevice* m_device;
    QFontMetrics m_metrics{QFont()};
};

void BM_LayoutAndWalk(benchmark::State& state)
{
    Window w(int(state.range(0)));
    QImage page(4960, 7016, QImage::Format_Mono); // A4 at 600 dpi
    page.setDotsPerMeterX(23622);
    page.setDotsPerMeterY(23622);
    NullCanvas canvas(&page);
    for (auto _ : state)
        w.form.DrawPrintout(canvas);
}

} // namespace

BENCHMARK(BM_PrintToPdf)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LayoutAndWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv, &g_dir, &g_dialogs); }
