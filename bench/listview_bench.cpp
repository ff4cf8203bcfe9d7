// Filling the list, refreshing the main window at large sizes, and painting the list.
#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "WindowParts.h"
#include "checklistview/KnownCaptions.h"
#include "core/ProgramIdentity.h"
#include "diagnostics/DebugLog.h"
#include "widgets/Application.h"
#include "window/AboutBox.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Captions in random order, a fifth of them checked.
std::vector<std::pair<QString, bool>> makeItems(int count)
{
    std::mt19937 rng(42);
    std::vector<std::pair<QString, bool>> items;
    items.reserve(std::size_t(count));
    static const char* words[] = {"milk", "Bread",  "eggs",    "Call",  "plumber", "pay",    "rent",
                                  "Buy",  "stamps", "fix",     "bike",  "Water",   "plants", "email",
                                  "Anna", "book",   "flights", "renew", "passport"};
    for (int i = 0; i < count; ++i) {
        QString caption = QString::fromLatin1(words[rng() % 19]) + QLatin1Char(' ')
                        + QString::fromLatin1(words[rng() % 19]) + QLatin1Char(' ') + QString::number(rng() % 100000);
        items.emplace_back(caption, rng() % 5 == 0);
    }
    return items;
}

// Fills the list as a document load does: in one step, the window's refresh after it.
void fillList(MainWindow& form, const std::vector<std::pair<QString, bool>>& data)
{
    form.document().replaceItems(int(data.size()), [&data](int i, ListItem* item) {
        item->setCaption(data[std::size_t(i)].first);
        item->setChecked(data[std::size_t(i)].second);
    });
}

struct Window {
    QTemporaryDir dir;
    AboutBox about;
    MainWindow form;
    Window()
    {
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        frmAbout = &about;
        partOf<DebugLog>(form, "DebugLog1")->setLogFile(dir.filePath(QStringLiteral("DebugLog.Txt")));
        form.setCheckMoveDelay(0);
        form.show();
        QApplication::processEvents();
    }
    ~Window()
    {
        form.document().setModified(false);
        frmAbout = nullptr;
    }
    void setMode(int mode)
    {
        QAction* items[] = {actionOf(form, "AlphaSort"), actionOf(form, "SortByUnChecked"),
                            actionOf(form, "SortByChecked")};
        items[mode]->trigger();
    }
};

// Filling a shown window's list inside one bulk update, until it is sorted and laid out.
void BM_Fill(benchmark::State& state)
{
    const auto data = makeItems(int(state.range(0)));
    Window w;
    w.setMode(int(state.range(1)));
    for (auto _ : state) {
        fillList(w.form, data);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A refresh with re-sort of a list that was just toggled into a new order.
void BM_UpdateViewResort(benchmark::State& state)
{
    Window w;
    fillList(w.form, makeItems(int(state.range(0))));
    w.setMode(int(state.range(1)));
    ListItems* items = listOf(w.form)->Items();
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ListItem* item = items->Item(next);
        item->setChecked(!item->Checked());
        next = (next + 7919) % items->Count();
        state.ResumeTiming();
        refreshSorted(w.form);
    }
}

// A press on a check box in alphabetical order: toggle, count, "Modified"; no re-sort.
void BM_CheckBoxPress(benchmark::State& state)
{
    Window w;
    fillList(w.form, makeItems(int(state.range(0))));
    refreshSorted(w.form);
    QApplication::processEvents();
    ListItem* first = listOf(w.form)->Items()->Item(0);
    const QPoint at = listOf(w.form)->CheckRect(first).center();
    for (auto _ : state) {
        QTest::mousePress(listOf(w.form)->viewport(), Qt::LeftButton, {}, at);
        state.PauseTiming();
        QTest::mouseRelease(listOf(w.form)->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// Space on the focused item in alphabetical order: toggle, count, "Modified",
// as the refresh after a key shows them; no re-sort.
void BM_SpaceTick(benchmark::State& state)
{
    Window w;
    fillList(w.form, makeItems(int(state.range(0))));
    refreshSorted(w.form);
    QApplication::processEvents();
    ChecklistView* list = listOf(w.form);
    list->setFocus();
    list->setItemFocused(list->Items()->Item(0));
    for (auto _ : state) {
        QTest::keyPress(list, Qt::Key_Space);
        state.PauseTiming();
        QTest::keyRelease(list, Qt::Key_Space);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// A repaint of the list in view, as after a change of focus or a new
// layout (argument 0: every item in view drawn once), or of the focused
// item alone, as under the caption's editor at each key typed (1).
void BM_PaintList(benchmark::State& state)
{
    Window w;
    fillList(w.form, makeItems(int(state.range(0))));
    refreshSorted(w.form);
    ChecklistView* list = listOf(w.form);
    list->setFocus();
    ListItem* focused = list->Items()->Item(1);
    list->setSelected(focused);
    list->setItemFocused(focused);
    QApplication::processEvents();
    QWidget* viewport = list->viewport();
    const QRegion area = state.range(1) ? QRegion(list->visualRect(list->indexOf(focused))) : QRegion(viewport->rect());
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        viewport->render(&image, {}, area);
}

// A letter typed in the list that no caption starts with, through the
// key: the whole list searched a slice at a time, timed until done; the
// longest slice (the key itself, or one turn of the event loop) is
// longest_hold_ms. find_bench has it at a million items beside the item
// views' own search; here the list need not come from a file.
void BM_TypeAheadNoMatch(benchmark::State& state)
{
    Window w;
    fillList(w.form, makeItems(int(state.range(0))));
    refreshSorted(w.form);
    ChecklistView* list = listOf(w.form);
    list->setFocus();
    // After the captions a fill leaves for later are gone through: that
    // work has slices of its own.
    while (!list->knownCaptions().complete())
        QApplication::processEvents();
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTest::qWait(QApplication::keyboardInputInterval() + 10); // each key a search of its own
        state.ResumeTiming();
        QElapsedTimer hold;
        hold.start();
        QTest::keyClick(list, Qt::Key_Q);
        longest = std::max(longest, hold.nsecsElapsed());
        while (list->isTypeAheadPending()) {
            hold.restart();
            QApplication::processEvents();
            longest = std::max(longest, hold.nsecsElapsed());
        }
    }
    state.counters["longest_hold_ms"] = double(longest) / 1e6;
}

} // namespace

BENCHMARK(BM_Fill)->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_UpdateViewResort)
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_CheckBoxPress)->Args({1000})->Args({1000000})->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_PaintList)->Args({40, 0})->Args({40, 1})->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_SpaceTick)->Args({1000})->Args({1000000})->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_TypeAheadNoMatch)->Args({1000000})->Args({10000000})->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
