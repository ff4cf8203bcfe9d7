// Finding items in a large list: one keystroke in the find bar (search,
// count, selection and the window's refresh), the search and count alone,
// and typing in the list against the item views' own search.
#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "WindowParts.h"
#include "checklist/ItemFinder.h"
#include "checklistview/KnownCaptions.h"
#include "core/ProgramIdentity.h"
#include "widgets/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// The CPU time of the calling thread: the window's, whatever a worker does.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The texts sought: found at once and often, rarely, and nowhere (a whole scan).
const char16_t* const kTexts[] = {u"pass", u"passport passport 4242", u"visa"};

struct LoadedWindow {
    QTemporaryDir dir;
    BenchWindow window{dir.path()};
    explicit LoadedWindow(int count)
    {
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        window.form.document().load(benchDocument(dir.path(), count));
        QApplication::processEvents();
    }
};

// The search from the top and the count of all matches, in the list's sorted order.
void BM_FindAndCount(benchmark::State& state)
{
    LoadedWindow w(int(state.range(0)));
    const ListItems& items = *listOf(w.window.form)->Items();
    const CaptionMatcher matcher(QStringView(kTexts[state.range(1)]), Qt::CaseInsensitive);
    for (auto _ : state) {
        const FindHit hit = findItem(items, matcher, 0, true);
        const MatchCount count = countMatches(items, matcher, hit.index);
        benchmark::DoNotOptimize(count);
    }
    state.SetLabel(QString::fromUtf16(kTexts[state.range(1)]).toStdString());
}

// One keystroke in the find bar, as the user meets it: the text changes, the
// next match is selected and scrolled to, and the window refreshes.
// 0: what the keystroke itself holds the window for;
// 1: until the count is shown, events in between handled (a long list is
// searched and counted on a worker). ui_cpu_ms: the window's thread's CPU
// time of it, the longest hold of the event loop longest_hold_ms.
void BM_FindBarKeystroke(benchmark::State& state)
{
    LoadedWindow w(int(state.range(0)));
    FindBar* bar = partOf<FindBar>(w.window.form, "FindBar1");
    bar->Open();
    const QString text = QString::fromUtf16(kTexts[state.range(1)]);
    const bool untilCounted = state.range(2) == 1;
    QApplication::processEvents();
    qint64 cpu = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        const qint64 cpuStart = threadCpuNs();
        QElapsedTimer hold;
        hold.start();
        bar->edtFind->setText(text); // one letter more than the text below
        longest = std::max(longest, hold.nsecsElapsed());
        while (untilCounted && bar->lblFindCount->text().isEmpty()) {
            // Asleep while the worker searches, as the window's event loop is.
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            hold.restart();
            QApplication::processEvents();
            longest = std::max(longest, hold.nsecsElapsed());
        }
        cpu += threadCpuNs() - cpuStart;
        state.PauseTiming();
        bar->edtFind->setText(text.chopped(1));
        while (bar->lblFindCount->text().isEmpty())
            QApplication::processEvents();
        bar->edtFind->clear();
        state.ResumeTiming();
    }
    state.counters["ui_cpu_ms"] = benchmark::Counter(double(cpu) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["longest_hold_ms"] = double(longest) / 1e6;
    state.SetLabel(text.toStdString() + (untilCounted ? ", until counted" : ", the keystroke"));
}

// A letter typed in the list that no caption starts with: a whole scan.
// 0: our search over the packed captions (on a worker in a long list),
// timed until it has looked at every item; the longest hold of the event
// loop (the key itself, or one turn of it) is longest_hold_ms, the window's
// thread's CPU time of it ui_cpu_ms.
// 1: the item views' own, through the model, in one piece.
void BM_TypeAhead(benchmark::State& state)
{
    LoadedWindow w(int(state.range(0)));
    ChecklistView* list = listOf(w.window.form);
    // After the captions a load leaves for later are gone through: that
    // work has slices of its own.
    while (!list->knownCaptions().complete())
        QApplication::processEvents();
    qint64 longest = 0;
    qint64 cpu = 0;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            list->keyboardSearch(QString()); // a fresh search each time
            while (list->isTypeAheadPending())
                QApplication::processEvents();
            const qint64 cpuStart = threadCpuNs();
            QElapsedTimer hold;
            hold.start();
            list->keyboardSearch(QStringLiteral("q"));
            longest = std::max(longest, hold.nsecsElapsed());
            while (list->isTypeAheadPending()) {
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
                hold.restart();
                QApplication::processEvents();
                longest = std::max(longest, hold.nsecsElapsed());
            }
            cpu += threadCpuNs() - cpuStart;
        } else {
            list->QAbstractItemView::keyboardSearch(QString());
            list->QAbstractItemView::keyboardSearch(QStringLiteral("q"));
        }
    }
    if (state.range(1) == 0) {
        state.counters["longest_hold_ms"] = double(longest) / 1e6;
        state.counters["ui_cpu_ms"] = benchmark::Counter(double(cpu) / 1e6, benchmark::Counter::kAvgIterations);
    }
    state.SetLabel(state.range(1) == 0 ? "packed captions" : "QAbstractItemView");
}

} // namespace

BENCHMARK(BM_FindAndCount)->ArgsProduct({{1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_FindBarKeystroke)
    ->ArgsProduct({{1000000}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_TypeAhead)->ArgsProduct({{1000000}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
