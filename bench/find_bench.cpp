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

namespace {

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
// 0: what the keystroke itself holds the window for (the first slice);
// 1: until the count is shown, events in between handled.
void BM_FindBarKeystroke(benchmark::State& state)
{
    LoadedWindow w(int(state.range(0)));
    FindBar* bar = partOf<FindBar>(w.window.form, "FindBar1");
    bar->Open();
    const QString text = QString::fromUtf16(kTexts[state.range(1)]);
    const bool untilCounted = state.range(2) == 1;
    QApplication::processEvents();
    for (auto _ : state) {
        bar->edtFind->setText(text); // one letter more than the text below
        while (untilCounted && bar->lblFindCount->text().isEmpty())
            QApplication::processEvents();
        state.PauseTiming();
        bar->edtFind->setText(text.chopped(1));
        while (bar->lblFindCount->text().isEmpty())
            QApplication::processEvents();
        bar->edtFind->clear();
        state.ResumeTiming();
    }
    state.SetLabel(text.toStdString() + (untilCounted ? ", until counted" : ", the keystroke"));
}

// A letter typed in the list that no caption starts with: a whole scan.
// 0: our search over the packed captions, a slice at a time between events,
// timed until it has looked at every item; the longest slice (the key
// itself, or one turn of the event loop) is longest_hold_ms.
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
    for (auto _ : state) {
        if (state.range(1) == 0) {
            list->keyboardSearch(QString()); // a fresh search each time
            QElapsedTimer hold;
            hold.start();
            list->keyboardSearch(QStringLiteral("q"));
            longest = std::max(longest, hold.nsecsElapsed());
            while (list->isTypeAheadPending()) {
                hold.restart();
                QApplication::processEvents();
                longest = std::max(longest, hold.nsecsElapsed());
            }
        } else {
            list->QAbstractItemView::keyboardSearch(QString());
            list->QAbstractItemView::keyboardSearch(QStringLiteral("q"));
        }
    }
    if (state.range(1) == 0)
        state.counters["longest_hold_ms"] = double(longest) / 1e6;
    state.SetLabel(state.range(1) == 0 ? "packed captions, in slices" : "QAbstractItemView");
}

} // namespace

BENCHMARK(BM_FindAndCount)->ArgsProduct({{1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_FindBarKeystroke)
    ->ArgsProduct({{1000000}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_TypeAhead)->ArgsProduct({{1000000}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
