// Keeping unsaved changes for recovery with a large list: what the window's
// thread spends when a recovery write is due (the copy of the list and the
// start of the worker), against the write the worker does meanwhile.
#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "WindowParts.h"
#include "core/ProgramIdentity.h"
#include "document/RecoveryFormat.h"
#include "document/RecoveryStore.h"
#include "widgets/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

QTemporaryDir* g_dir = nullptr;

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// What a due write does on the window's thread: the copy in slices of 8 ms
// (events run between them) and the start of the worker. The longest stretch
// the thread is held is reported too, since a frame is lost to the longest,
// not to the mean.
void BM_RecoveryWriteOnWindowThread(benchmark::State& state)
{
    BenchWindow w(g_dir->path());
    w.form.document().load(benchDocument(g_dir->path(), int(state.range(0))));
    RecoveryStore& store = w.form.findChild<RecoveryKeeper*>()->store();
    const ListItems& items = *listOf(w.form)->Items();
    const QString key = g_dir->filePath(QStringLiteral("list.tkr"));
    // On a busy machine the wall clock also counts time the thread was not
    // running at all; the thread's own processor time shows what it spent.
    double longest = 0, longestCpu = 0;
    QElapsedTimer clock;
    qint64 cpuStart = 0;
    auto held = [&] {
        longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
        longestCpu = std::max(longestCpu, double(threadCpuNs() - cpuStart) / 1e6);
    };
    for (auto _ : state) {
        ItemsSnapshot snapshot(items);
        clock.start();
        cpuStart = threadCpuNs();
        while (!snapshot.copy(8'000'000)) {
            held();
            clock.start();
            cpuStart = threadCpuNs();
        }
        store.writeLater(key, snapshot.take());
        held();
        state.PauseTiming();
        store.wait();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    store.discard();
}

// The copy alone, in one piece.
void BM_RecoverySnapshot(benchmark::State& state)
{
    BenchWindow w(g_dir->path());
    w.form.document().load(benchDocument(g_dir->path(), int(state.range(0))));
    const ListItems& items = *listOf(w.form)->Items();
    for (auto _ : state) {
        DocumentTexts copy = snapshotItems(items);
        benchmark::DoNotOptimize(copy.captions.data());
    }
}

// The whole write, as the worker does it, for comparison.
void BM_RecoveryWriteOnWorker(benchmark::State& state)
{
    BenchWindow w(g_dir->path());
    w.form.document().load(benchDocument(g_dir->path(), int(state.range(0))));
    RecoveryStore& store = w.form.findChild<RecoveryKeeper*>()->store();
    const QString key = g_dir->filePath(QStringLiteral("list.tkr"));
    for (auto _ : state) {
        store.writeLater(key, snapshotItems(*listOf(w.form)->Items()));
        store.wait();
    }
    store.discard();
}

// The recovery file alone, written and read, beside the same items as a
// document: what its header and check lines cost.
void BM_RecoveryFileWrite(benchmark::State& state)
{
    const DocumentTexts items = readDocumentTexts(benchDocument(g_dir->path(), int(state.range(0))));
    const QString path = g_dir->filePath(QStringLiteral("recovery.tkr"));
    for (auto _ : state)
        writeRecoveryFile(path, items);
}

void BM_DocumentFileWriteBeside(benchmark::State& state)
{
    const DocumentTexts items = readDocumentTexts(benchDocument(g_dir->path(), int(state.range(0))));
    const QString path = g_dir->filePath(QStringLiteral("document.tkr"));
    for (auto _ : state)
        writeDocument(path, qsizetype(items.captions.size()), [&items](qsizetype i) {
            return DocumentItem{items.captions[std::size_t(i)].view(), bool(items.checked[std::size_t(i)])};
        });
}

void BM_RecoveryFileRead(benchmark::State& state)
{
    const QString path = g_dir->filePath(QStringLiteral("recovery.tkr"));
    writeRecoveryFile(path, readDocumentTexts(benchDocument(g_dir->path(), int(state.range(0)))));
    for (auto _ : state) {
        const RecoveryContents contents = readRecoveryFile(path);
        if (contents.damaged)
            state.SkipWithError("the recovery file reads as damaged");
        benchmark::DoNotOptimize(contents.items.captions.data());
    }
}

void BM_DocumentFileReadBeside(benchmark::State& state)
{
    const QString path = benchDocument(g_dir->path(), int(state.range(0)));
    for (auto _ : state) {
        const DocumentTexts items = readDocumentTexts(path);
        benchmark::DoNotOptimize(items.captions.data());
    }
}

} // namespace

BENCHMARK(BM_RecoveryFileWrite)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DocumentFileWriteBeside)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RecoveryFileRead)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DocumentFileReadBeside)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RecoveryWriteOnWindowThread)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);
BENCHMARK(BM_RecoverySnapshot)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_RecoveryWriteOnWorker)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv, &g_dir); }
