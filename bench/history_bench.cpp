// Undo and redo at large sizes, next to the command they take back: Uncheck
// All, a delete and an insert in the shown main window, each with the
// refresh and re-sort that follows it.
#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "WindowParts.h"
#include "core/ProgramIdentity.h"
#include "widgets/Application.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

QTemporaryDir* g_dir = nullptr;
ScriptedDialogs* g_dialogs = nullptr;

enum Phase { Untimed = -1, Command, Undo, Redo };

// Each iteration runs the command, its undo, its redo and the undo again,
// which leaves the list as it was; only `timed` is measured. `prepare` runs
// untimed before the command, `settle` after it (an editor to close).
void runCycle(benchmark::State& state, const std::function<void(MainWindow&)>& prepare,
              const std::function<void(MainWindow&)>& command, const std::function<void(MainWindow&)>& settle = {})
{
    const int count = int(state.range(0));
    const Phase timed = Phase(state.range(1));
    BenchWindow w(g_dir->path());
    w.form.document().load(benchDocument(g_dir->path(), count));
    QApplication::processEvents();
    MainWindow& form = w.form;
    const auto step = [&](Phase phase, const std::function<void()>& run) {
        if (phase != timed)
            state.PauseTiming();
        run();
        QApplication::processEvents();
        if (phase != timed)
            state.ResumeTiming();
    };
    for (auto _ : state) {
        step(Untimed, [&] { prepare(form); });
        step(Command, [&] { command(form); });
        if (settle)
            step(Untimed, [&] { settle(form); });
        step(Undo, [&] { actionOf(form, "Undo1")->trigger(); });
        step(Redo, [&] { actionOf(form, "Redo1")->trigger(); });
        step(Untimed, [&] { actionOf(form, "Undo1")->trigger(); });
    }
    if (listOf(form)->Items()->Count() != count)
        state.SkipWithError("the undo did not give the list back");
}

void BM_UncheckAll(benchmark::State& state)
{
    runCycle(
        state, [](MainWindow&) { g_dialogs->answers.push_back(mrYes); },
        [](MainWindow& form) { actionOf(form, "UncheckAll1")->trigger(); });
}

// The item in the middle of the list.
void BM_DeleteItem(benchmark::State& state)
{
    runCycle(
        state,
        [](MainWindow& form) {
            ListItems* items = listOf(form)->Items();
            listOf(form)->setSelected(items->Item(items->Count() / 2));
            refreshShown(form); // Delete item follows the selection
        },
        [](MainWindow& form) { actionOf(form, "Deleteitem1")->trigger(); });
}

// Insert opens the new item's editor; Escape closes it before the undo.
void BM_InsertItem(benchmark::State& state)
{
    runCycle(
        state, [](MainWindow&) {}, [](MainWindow& form) { actionOf(form, "Insertitem1")->trigger(); },
        [](MainWindow&) {
            if (QWidget* editor = QApplication::focusWidget())
                QTest::keyClick(editor, Qt::Key_Escape);
        });
}

void phases(benchmark::internal::Benchmark* b)
{
    for (int count : {1000, 1000000})
        for (int phase : {Command, Undo, Redo})
            b->Args({count, phase});
    b->ArgNames({"items", "command/undo/redo"})->Unit(benchmark::kMillisecond)->MinTime(2);
}

} // namespace

BENCHMARK(BM_UncheckAll)->Apply(phases);
BENCHMARK(BM_DeleteItem)->Apply(phases);
BENCHMARK(BM_InsertItem)->Apply(phases);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv, &g_dir, &g_dialogs); }
