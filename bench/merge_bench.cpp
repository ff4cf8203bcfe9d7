// Merging two versions of a million-item checklist, each with a thousand
// changes since their base, beside a warm open of that list in the window:
// the merge may cost no more than the open. The merge as the window makes
// it, on another thread, with the longest it holds the window's thread, for
// the file changed outside and for a conflict copy beside it, and the merge
// in place it makes there on its own; Undo and Redo of the merge. Also the
// whole work of git's merge driver: three files read, merged, written.
#include "BenchSupport.h"
#include "document/BackgroundMerge.h"
#include "document/ChecklistDocument.h"
#include "document/ChecklistMerge.h"
#include "document/DocumentFormat.h"
#include "document/MergeDriver.h"
#include "window/ChangedFileBar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

namespace {

QTemporaryDir* g_dir = nullptr;

struct Versions {
    std::vector<DocumentLine> base;
    MergeSide ours, theirs;
    QString basePath, oursPath, theirsPath;
};

// One side's thousand changes: ticks, unticks, removals, additions and
// renames (from history on our side; a file shows theirs as a removal and an
// addition), then the list written in checked-first order, as the program
// writes it in that mode.
MergeSide changed(const std::vector<DocumentLine>& base, std::mt19937& rng, bool ours)
{
    MergeSide side{base, {}};
    std::vector<char> removed(base.size(), 0);
    for (int k = 0; k < 1000; ++k) {
        const std::size_t at = rng() % base.size();
        DocumentLine& item = side.items[at];
        switch (k % 5) {
        case 0:
        case 1:
            item.checked = !item.checked;
            break;
        case 2:
            removed[at] = 1;
            break;
        case 3:
            side.items.push_back({QStringLiteral("%1 added %2").arg(ours ? "ours" : "theirs").arg(k), false});
            break;
        case 4: {
            const QString to = item.caption + (ours ? QStringLiteral(" (ours)") : QStringLiteral(" (theirs)"));
            if (ours)
                side.renames.push_back({item.caption, to});
            item.caption = to;
            break;
        }
        }
    }
    std::vector<DocumentLine> kept;
    kept.reserve(side.items.size());
    for (std::size_t i = 0; i < side.items.size(); ++i)
        if (i >= removed.size() || !removed[i])
            kept.push_back(std::move(side.items[i]));
    side.items = std::move(kept);
    sortChecklist(side.items, SortMode::CheckedFirst);
    return side;
}

const Versions& versions()
{
    static Versions v = [] {
        Versions made;
        made.base = readDocument(benchDocument(g_dir->path(), 1000000));
        sortChecklist(made.base, SortMode::CheckedFirst);
        std::mt19937 rng(33);
        made.ours = changed(made.base, rng, true);
        made.theirs = changed(made.base, rng, false);
        const QDir dir(g_dir->path());
        made.basePath = dir.filePath(QStringLiteral("merge-base.tkr"));
        made.oursPath = dir.filePath(QStringLiteral("merge-ours.tkr"));
        made.theirsPath = dir.filePath(QStringLiteral("merge-theirs.tkr"));
        writeDocument(made.basePath, made.base);
        writeDocument(made.oursPath, made.ours.items);
        writeDocument(made.theirsPath, made.theirs.items);
        // As read from their files, the way the driver and a window have them.
        made.base = readDocument(made.basePath);
        made.ours.items = readDocument(made.oursPath);
        made.theirs.items = readDocument(made.theirsPath);
        return made;
    }();
    return v;
}

// The merge itself, the three versions in memory, sorted checked first.
void BM_Merge(benchmark::State& state)
{
    const Versions& v = versions();
    for (auto _ : state) {
        MergeResult r = mergeChecklists(v.base, v.ours, v.theirs, SortMode::CheckedFirst);
        benchmark::DoNotOptimize(r.items.data());
    }
}

// The same merge in place, as the window makes it: the three versions read
// where they lie, the items all three hold alike set aside, and only the
// rest merged by the rules; then the whole list in order as lines, as the
// full merge gives it, beside it.
void BM_MergeInPlace(benchmark::State& state)
{
    const Versions& v = versions();
    const MergeItemsOf base(v.base), ours(v.ours.items), theirs(v.theirs.items);
    const MergeItems baseItems = base.items();
    std::size_t decided = 0;
    for (auto _ : state) {
        MergeInPlace r = mergeInPlace(&baseItems, ours.items(), v.ours.renames, theirs.items(), {},
                                      SortMode::CheckedFirst);
        decided = r.oursDecided.size();
        benchmark::DoNotOptimize(r.order.data());
    }
    state.counters["ours_decided"] = double(decided);
}

void BM_MergeInPlaceAsLines(benchmark::State& state)
{
    const Versions& v = versions();
    const MergeItemsOf base(v.base), ours(v.ours.items), theirs(v.theirs.items);
    const MergeItems baseItems = base.items();
    for (auto _ : state) {
        const MergeInPlace r = mergeInPlace(&baseItems, ours.items(), v.ours.renames, theirs.items(), {},
                                            SortMode::CheckedFirst);
        std::vector<DocumentLine> items = r.items(ours.items());
        benchmark::DoNotOptimize(items.data());
    }
}

// The slow way, for comparison: theirs written in another mode than ours,
// so the walk side by side finds nothing in step and every caption is
// merged by the full rules.
void BM_MergeInAnotherOrder(benchmark::State& state)
{
    const Versions& v = versions();
    MergeSide theirs = v.theirs;
    sortChecklist(theirs.items, SortMode::Alphabetical);
    for (auto _ : state) {
        MergeResult r = mergeChecklists(v.base, v.ours, theirs, SortMode::CheckedFirst);
        benchmark::DoNotOptimize(r.items.data());
    }
}

// Without a base (git's add/add), every item is an addition on both sides.
void BM_MergeWithoutBase(benchmark::State& state)
{
    const Versions& v = versions();
    for (auto _ : state) {
        MergeResult r = mergeWithoutBase(v.ours, v.theirs, SortMode::CheckedFirst);
        benchmark::DoNotOptimize(r.items.data());
    }
}

// git's merge driver: read base, ours and theirs, merge, write ours.
void BM_MergeDriver(benchmark::State& state)
{
    const Versions& v = versions();
    const QString target = QDir(g_dir->path()).filePath(QStringLiteral("driver-ours.tkr"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(v.oursPath, target);
        state.ResumeTiming();
        if (runMergeDriver(v.basePath, target, v.theirsPath).exitCode != 0)
            state.SkipWithError("the driver failed");
    }
}

// The whole of a merge in the window's document, as a file changed by
// another program is merged: the list and its base as merge sides, the
// merge, the one step that brings theirs in, and the sort.
void BM_MergeInDocument(benchmark::State& state)
{
    const Versions& v = versions();
    BenchWindow w(g_dir->path());
    ChecklistDocument& doc = w.form.document();
    doc.setSortMode(SortMode::CheckedFirst);
    for (auto _ : state) {
        state.PauseTiming();
        doc.load(v.basePath);
        QApplication::processEvents();
        state.ResumeTiming();
        const MergeResult r = doc.mergeWith(v.theirs.items);
        doc.applyMerge(r.items, v.theirs.items);
        doc.putInOrder();
    }
}

// The merge as the window makes it when the file changes outside: the file
// read and the merge worked out on another thread, the result carried out
// and put in order here. Ours holds its thousand changes unsaved. Besides
// the time until the merged list is in order, it reports the longest the
// window's thread was held at a time: the widest gap between two turns of
// its event loop (a timer of no delay runs at every turn), the start of the
// merge and the carrying out of its result included.
void BM_MergeInBackground(benchmark::State& state)
{
    const Versions& v = versions();
    BenchWindow w(g_dir->path());
    ChecklistDocument& doc = w.form.document();
    doc.setSortMode(SortMode::CheckedFirst);
    double worstHold = 0, startHold = 0, applyHold = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.load(v.basePath);
        doc.applyMerge(v.ours.items);
        doc.putInOrder();
        QApplication::processEvents();
        BackgroundMerge merge(doc);
        bool done = false;
        QElapsedTimer clock;
        QObject::connect(&merge, &BackgroundMerge::ready, [&](const std::shared_ptr<const BackgroundMerge::Ready>& r) {
            clock.restart();
            merge.apply(*r);
            doc.putInOrder();
            applyHold = std::max(applyHold, double(clock.nsecsElapsed()) / 1e6);
            done = true;
        });
        QElapsedTimer sinceTurn;
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            worstHold = std::max(worstHold, double(sinceTurn.nsecsElapsed()) / 1e6);
            sinceTurn.restart();
        });
        state.ResumeTiming();
        sinceTurn.start();
        turn.start();
        QTimer::singleShot(0, [&] {
            clock.start();
            merge.start(v.theirsPath);
            startHold = std::max(startHold, double(clock.nsecsElapsed()) / 1e6);
        });
        while (!done)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        turn.stop();
    }
    state.counters["worst_hold_ms"] = worstHold;
    state.counters["start_ms"] = startHold;
    state.counters["apply_ms"] = applyHold;
}

// Undo and Redo of that merge in the window, each with the list put in
// order again, as the window does after either.
void BM_UndoRedoMerge(benchmark::State& state)
{
    const Versions& v = versions();
    BenchWindow w(g_dir->path());
    ChecklistDocument& doc = w.form.document();
    doc.setSortMode(SortMode::CheckedFirst);
    doc.load(v.basePath);
    doc.applyMerge(v.ours.items);
    doc.putInOrder();
    const MergeResult r = doc.mergeWith(v.theirs.items);
    doc.applyMerge(r.items, v.theirs.items);
    doc.putInOrder();
    QApplication::processEvents();
    double undoMs = 0, redoMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        doc.undo();
        doc.putInOrder();
        undoMs = std::max(undoMs, double(clock.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
        clock.restart();
        doc.redo();
        doc.putInOrder();
        redoMs = std::max(redoMs, double(clock.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
    }
    state.counters["undo_ms"] = undoMs;
    state.counters["redo_ms"] = redoMs;
}

// A sync tool's conflict copy of the open list appearing beside it, as the
// window sees it: its folder watched, the copy read, merged (without a base:
// nothing tells which version it came from) and worked out on another
// thread, the result carried out and put in order here, the bar shown.
// Reports the longest the window's thread was held at a time while the copy
// came in, measured as in BM_MergeInBackground, the hold that shows the bar
// included.
void BM_CopyMergeInWindow(benchmark::State& state)
{
    const Versions& v = versions();
    BenchWindow w(g_dir->path());
    ChecklistDocument& doc = w.form.document();
    doc.setSortMode(SortMode::CheckedFirst);
    ChangedFileBar* bar = w.form.findChild<ChangedFileBar*>();
    const QDir dir(g_dir->path());
    const QString copy = dir.filePath(QStringLiteral("merge-base.sync-conflict-20270103-101502-ABCDEF1.tkr"));
    const QString ready = dir.filePath(QStringLiteral("copy-ready.tkr"));
    double worstHold = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        writeDocument(ready, v.theirs.items);
        doc.load(v.basePath);
        // The window idle again, its watch settled.
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        QElapsedTimer sinceTurn;
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            worstHold = std::max(worstHold, double(sinceTurn.nsecsElapsed()) / 1e6);
            sinceTurn.restart();
        });
        state.ResumeTiming();
        sinceTurn.start();
        turn.start();
        // Put in place at once, as a sync tool renames its temporary file.
        QFile::rename(ready, copy);
        while (bar->isHidden() || bar->kind() != ChangedFileBar::Kind::MergedCopy)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        // The hold that carried the result out ends at the next turn.
        idle.restart();
        while (idle.elapsed() < 50)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        turn.stop();
        state.ResumeTiming();
    }
    state.counters["worst_hold_ms"] = worstHold;
}

// A warm open of the base list: from the file to the sorted list on screen.
void BM_OpenDocument(benchmark::State& state)
{
    const Versions& v = versions();
    BenchWindow w(g_dir->path());
    w.form.document().load(v.basePath);
    QApplication::processEvents();
    for (auto _ : state) {
        w.form.document().load(v.basePath);
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MergeInPlace)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MergeInPlaceAsLines)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MergeInAnotherOrder)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MergeWithoutBase)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MergeDriver)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MergeInDocument)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MergeInBackground)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_UndoRedoMerge)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_CopyMergeInWindow)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv, &g_dir); }
