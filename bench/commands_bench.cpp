// Each editing command through the shown main window, with the keys a person
// presses, on large lists in each sort mode: every one should stay within a
// frame however long the list.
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
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <random>
#include <utility>

namespace {

ScriptedDialogs* g_dialogs = nullptr;

// Two words and a number in random order, a fifth of them checked.
void fillList(MainWindow& form, int count)
{
    std::mt19937 rng(42);
    static const char* words[] = {"milk", "Bread",  "eggs",    "Call",  "plumber", "pay",    "rent",
                                  "Buy",  "stamps", "fix",     "bike",  "Water",   "plants", "email",
                                  "Anna", "book",   "flights", "renew", "passport"};
    form.document().replaceItems(count, [&rng](int, ListItem* item) {
        item->setCaption(QString::fromLatin1(words[rng() % 19]) + QLatin1Char(' ')
                         + QString::fromLatin1(words[rng() % 19]) + QLatin1Char(' ') + QString::number(rng() % 100000));
        item->setChecked(rng() % 5 == 0);
    });
}

struct Window {
    QTemporaryDir dir;
    AboutBox about;
    MainWindow form;
    ChecklistView* list;
    Window(int count, int mode) : list(listOf(form))
    {
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        frmAbout = &about;
        partOf<DebugLog>(form, "DebugLog1")->setLogFile(dir.filePath(QStringLiteral("DebugLog.Txt")));
        form.setCheckMoveDelay(0);
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            std::abort();
        fillList(form, count);
        setMode(mode);
        refreshSorted(form);
        list->setFocus();
        list->setItemFocused(list->Items()->Item(list->Items()->Count() / 2));
        list->setSelected(list->ItemFocused());
        refreshShown(form); // Delete item follows the selection
        idle();
        // The known captions are gathered between events after a fill;
        // that work is not any command's.
        while (!list->knownCaptions().complete())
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
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form.windowHandle(), k, modifiers);
    }
    void type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(form.windowHandle(), c.toLatin1());
    }
    // Until the program has nothing left to do, the refresh after an edit included.
    void idle()
    {
        do
            QApplication::processEvents();
        while (partOf<Timer>(form, "tmrRefresh")->Enabled());
    }
};

const char* kModes[] = {"alphabetical", "unchecked first", "checked first"};

// Ins, a name, Enter.
void BM_Insert(benchmark::State& state)
{
    Window w(int(state.range(0)), int(state.range(1)));
    int n = 0;
    for (auto _ : state) {
        w.key(Qt::Key_Insert);
        w.type(QStringLiteral("tea ") + QString::number(n++));
        w.key(Qt::Key_Return);
        w.idle();
    }
    state.SetLabel(kModes[state.range(1)]);
}

// F2 on the selected item, a new name, Enter: the item moves to its place.
void BM_Rename(benchmark::State& state)
{
    Window w(int(state.range(0)), int(state.range(1)));
    int n = 0;
    for (auto _ : state) {
        w.key(Qt::Key_F2);
        w.type(QStringLiteral("renamed ") + QString::number(n++));
        w.key(Qt::Key_Return);
        w.idle();
    }
    state.SetLabel(kModes[state.range(1)]);
}

// Shift+Del on the selected item.
void BM_Delete(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window w(count, int(state.range(1)));
    for (auto _ : state) {
        if (w.list->Items()->Count() < count / 2 + 1) {
            state.PauseTiming();
            fillList(w.form, count);
            refreshSorted(w.form);
            w.list->setSelected(w.list->Items()->Item(count / 2));
            refreshShown(w.form);
            w.idle();
            state.ResumeTiming();
        }
        if (!w.list->Selected()) {
            state.PauseTiming();
            w.list->setSelected(w.list->Items()->Item(w.list->Items()->Count() / 2));
            refreshShown(w.form);
            w.idle();
            state.ResumeTiming();
        }
        w.key(Qt::Key_Delete, Qt::ShiftModifier);
        w.idle();
    }
    state.SetLabel(kModes[state.range(1)]);
}

// Space on the focused item; the tick takes its place at the next re-sort.
void BM_Tick(benchmark::State& state)
{
    Window w(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        w.key(Qt::Key_Space);
        w.idle();
    }
    state.SetLabel(kModes[state.range(1)]);
}

// Uncheck All, answered Yes, from a list with a fifth of it checked.
void BM_UncheckAll(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window w(count, int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        fillList(w.form, count);
        refreshSorted(w.form);
        w.idle();
        g_dialogs->answers.push_back(mrYes);
        state.ResumeTiming();
        actionOf(w.form, "UncheckAll1")->trigger();
        w.idle();
    }
    state.SetLabel(kModes[state.range(1)]);
}

// From the mode given to the next one, through the View menu.
void BM_ModeSwitch(benchmark::State& state)
{
    const int from = int(state.range(1)), to = (from + 1) % 3;
    Window w(int(state.range(0)), from);
    for (auto _ : state) {
        w.setMode(to);
        w.idle();
        state.PauseTiming();
        w.setMode(from);
        w.idle();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(kModes[from]) + " to " + kModes[to]);
}

// Unchecked first, three ticks on neighbours (each waits where it is for
// the next re-sort), then checked first: the ticks are put in their places
// on the way.
void BM_SwitchAfterTicks(benchmark::State& state)
{
    Window w(int(state.range(0)), 1);
    for (auto _ : state) {
        state.PauseTiming();
        w.setMode(1);
        w.idle();
        for (int t = 0; t < 3; ++t) {
            w.key(Qt::Key_Space);
            w.key(Qt::Key_Down);
        }
        w.idle();
        state.ResumeTiming();
        w.setMode(2);
        w.idle();
    }
}

// End, then Page Up back: moving through the list.
void BM_EndPageUp(benchmark::State& state)
{
    Window w(int(state.range(0)), 0);
    for (auto _ : state) {
        w.key(Qt::Key_End);
        w.idle();
        w.key(Qt::Key_PageUp);
        w.idle();
    }
}

} // namespace

BENCHMARK(BM_Insert)->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Rename)->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Delete)->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Tick)->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_UncheckAll)
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ModeSwitch)
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SwitchAfterTicks)
    ->Args({1000})
    ->Args({100000})
    ->Args({1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_EndPageUp)->Args({1000})->Args({100000})->Args({1000000})->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv)
{
    // Ten million items take most of a minute to fill for each row, and
    // gigabytes: only when asked for (TICKORA_BENCH_10M=1). Insert and Rename
    // in alphabetical order, where a new name is looked for among every
    // caption; each switch of mode, and one with ticks waiting.
    if (qEnvironmentVariableIntValue("TICKORA_BENCH_10M") == 1) {
        for (const auto& [name, bench] : {std::pair{"BM_Insert", &BM_Insert}, std::pair{"BM_Rename", &BM_Rename}})
            benchmark::RegisterBenchmark(name, bench)->Args({10000000, 0})->Unit(benchmark::kMillisecond)->MinTime(0.5);
        benchmark::RegisterBenchmark("BM_ModeSwitch", &BM_ModeSwitch)
            ->ArgsProduct({{10000000}, {0, 1, 2}})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark("BM_SwitchAfterTicks", &BM_SwitchAfterTicks)
            ->Args({10000000})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    return runWindowBenchmarks(argc, argv, nullptr, &g_dialogs);
}
