// Following the open document's file for other programs' changes: what a
// change event costs when the file did not change (a stat), when a stat
// cannot tell (the same size under a new time: the file is hashed), and
// when the size tells (a stat again), against a bare stat; and the hash each
// open and save now adds.
#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "WindowParts.h"
#include "core/ProgramIdentity.h"
#include "document/DocumentOnDisk.h"
#include "widgets/Application.h"
#include "window/DocumentWatcher.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QTemporaryDir* g_dir = nullptr;

QString documentOf(int count) { return benchDocument(g_dir->path(), count); }

// A new modification time, the content as it was.
void touch(const QString& path, long ns)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, ns}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        std::abort();
}

void BM_StatBaseline(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(FileStamp::of(path));
}

// A change event in the window with the document open, the file unchanged.
void BM_EventFileUnchanged(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    BenchWindow w(g_dir->path());
    w.form.document().load(path);
    QApplication::processEvents();
    for (auto _ : state) {
        if (w.form.findChild<DocumentWatcher*>()->check() != DiskState::Unchanged)
            state.SkipWithError("the file counts as changed");
    }
}

// Touched by another program: the same size under a new time, so it is read.
void BM_EventSameSizeNewTime(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    DocumentOnDisk doc;
    doc.loaded(path, FileStamp::of(path));
    long ns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        touch(path, ++ns);
        state.ResumeTiming();
        if (doc.check() != DiskState::Unchanged)
            state.SkipWithError("the same bytes count as changed");
    }
    state.SetBytesProcessed(qint64(state.iterations()) * FileStamp::of(path).size);
}

// Written to another size: a change the stat tells alone.
void BM_EventOtherSize(benchmark::State& state)
{
    const QString original = documentOf(int(state.range(0)));
    const QString path = g_dir->filePath(QStringLiteral("growing.tkr"));
    QFile::remove(path);
    QFile::copy(original, path);
    DocumentOnDisk doc;
    doc.loaded(path, FileStamp::of(path));
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered))
        std::abort();
    for (auto _ : state) {
        state.PauseTiming();
        file.write("0", 1);
        state.ResumeTiming();
        if (doc.check() != DiskState::Changed)
            state.SkipWithError("the longer file counts as unchanged");
    }
}

// What each open and save adds: the stat and the hash of the file.
void BM_RememberAfterSave(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    DocumentOnDisk doc;
    for (auto _ : state)
        doc.saved(path);
    state.SetBytesProcessed(qint64(state.iterations()) * FileStamp::of(path).size);
}

} // namespace

BENCHMARK(BM_StatBaseline)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventFileUnchanged)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventOtherSize)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventSameSizeNewTime)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RememberAfterSave)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv, &g_dir); }
