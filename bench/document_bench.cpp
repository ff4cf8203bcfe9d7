// Opening and saving a large checklist, against plain C++ baselines that
// read, split and stable-sort the same lines: one decoding every line to a
// string, one keeping the bytes and sorting by an 8-byte prefix key.
#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "WindowParts.h"
#include "checklist/SortOrder.h"
#include "core/ProgramIdentity.h"
#include "document/DocumentFormat.h"
#include "document/VersionStore.h"
#include "widgets/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QTemporaryDir* g_dir = nullptr;

QString documentOf(int count) { return benchDocument(g_dir->path(), count); }

// Open: from the file to the sorted list on screen.
void BM_OpenDocument(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    BenchWindow w(g_dir->path());
    for (auto _ : state) {
        w.form.document().load(path);
        QApplication::processEvents();
    }
}

const char* kModes[] = {"alphabetical", "unchecked first", "checked first"};

void setMode(MainWindow& form, int mode)
{
    const char* names[] = {"AlphaSort", "SortByUnChecked", "SortByChecked"};
    actionOf(form, names[mode])->trigger();
    QApplication::processEvents();
}

// The list of documentOf(count) as the program saves it in `mode`: in the
// order shown.
QString savedDocumentOf(int count, int mode)
{
    const QString path = g_dir->filePath(QStringLiteral("saved%1-%2.tkr").arg(count).arg(mode));
    if (QFile::exists(path))
        return path;
    BenchWindow w(g_dir->path());
    setMode(w.form, mode);
    w.form.document().load(documentOf(count));
    QApplication::processEvents();
    w.form.document().setFile(path);
    w.form.document().save({});
    return path;
}

// Open of a list in the order it was saved in, in the mode it was saved in:
// nothing is out of place.
void BM_OpenSavedOrder(benchmark::State& state)
{
    const int mode = int(state.range(1));
    const QString path = savedDocumentOf(int(state.range(0)), mode);
    BenchWindow w(g_dir->path());
    setMode(w.form, mode);
    for (auto _ : state) {
        w.form.document().load(path);
        QApplication::processEvents();
    }
    state.SetLabel(kModes[mode]);
}

// The same list in random order, in each mode.
void BM_OpenRandomOrder(benchmark::State& state)
{
    const int mode = int(state.range(1));
    const QString path = documentOf(int(state.range(0)));
    BenchWindow w(g_dir->path());
    setMode(w.form, mode);
    for (auto _ : state) {
        w.form.document().load(path);
        QApplication::processEvents();
    }
    state.SetLabel(kModes[mode]);
}

// The floor of an open: the file read and split at its line ends.
void BM_ReadAndSplitOnly(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray bytes = file.readAll();
        std::vector<std::pair<qsizetype, qsizetype>> lines;
        qsizetype start = 0;
        for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', start)) {
            lines.emplace_back(start, i - start);
            start = i + 1;
        }
        benchmark::DoNotOptimize(lines.data());
    }
}

// The document's own reader: decoded into captions, no items made.
void BM_ReadDocumentTexts(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    for (auto _ : state) {
        DocumentTexts texts = readDocumentTexts(path);
        benchmark::DoNotOptimize(texts.captions.data());
    }
}

// The first switch from alphabetical order into a group order in a window
// that has just opened the list: the memory the groups need is not the
// switch's to find. Each run is a window of its own, kept open until the
// end, so that no run is given memory an earlier one freed; its page
// faults are counted beside the time.
void BM_FirstGroupSwitchAfterLoad(benchmark::State& state)
{
    const QString path = savedDocumentOf(int(state.range(0)), 0);
    std::vector<std::unique_ptr<BenchWindow>> windows;
    double faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        windows.push_back(std::make_unique<BenchWindow>(g_dir->path()));
        MainWindow& form = windows.back()->form;
        setMode(form, 0);
        form.document().load(path);
        QApplication::processEvents();
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        state.ResumeTiming();
        setMode(form, int(state.range(1)));
        state.PauseTiming();
        getrusage(RUSAGE_THREAD, &after);
        faults += double(after.ru_minflt - before.ru_minflt);
        state.ResumeTiming();
    }
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::string("alphabetical to ") + kModes[state.range(1)]);
}

void BM_SaveDocument(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    BenchWindow w(g_dir->path());
    w.form.document().load(path);
    w.form.document().setFile(g_dir->filePath(QStringLiteral("saved.tkr")));
    for (auto _ : state)
        w.form.document().save({}); // named: Save writes without a question
}

// Save as the window's command makes it: the copy of the items on the
// window's thread, in slices between events, and the write on a worker.
// The time is the wall time until the save has ended and been told;
// holdMs is the longest the window's thread was held at a time by it
// (the start, a slice, the end told), copyMs the start and the slices
// together. The versions kept are written between the saves, untimed.
void BM_SaveInBackground(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    BenchWindow w(g_dir->path());
    ChecklistDocument& doc = w.form.document();
    doc.load(path);
    doc.setFile(g_dir->filePath(QStringLiteral("saved-background.tkr")));
    // The window settles after the load first: at ten million items the
    // first save straight after it was once held 66 ms and more, which did
    // not come back once the window had run idle for a moment.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QCoreApplication::processEvents();
    double holdMs = 0, startMs = 0;
    for (auto _ : state) {
        // What the save before left to do is not this save's.
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        doc.startSave({});
        const qint64 started = clock.nsecsElapsed();
        qint64 longest = started;
        // Events as the window's loop would run them, each call timed: a
        // slice of the copy, the end of the save.
        while (doc.isSaving()) {
            const qint64 before = clock.nsecsElapsed();
            QCoreApplication::processEvents();
            longest = std::max(longest, clock.nsecsElapsed() - before);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        holdMs = std::max(holdMs, double(longest) / 1e6);
        startMs += double(started) / 1e6;
        doc.versionStore()->wait();
    }
    state.counters["holdMs"] = holdMs;
    state.counters["startMs"] = benchmark::Counter(startMs, benchmark::Counter::kAvgIterations);
}

// The worker's part of a save: the copy of the items written through the
// checked writer, with its sync, rename and the sync of the folder.
void BM_WriteCopy(benchmark::State& state)
{
    BenchWindow w(g_dir->path());
    ChecklistDocument& doc = w.form.document();
    doc.load(documentOf(int(state.range(0))));
    const std::shared_ptr<const ChecklistDocument::MergeSnapshot> copy = doc.mergeSnapshot();
    const QString target = g_dir->filePath(QStringLiteral("copy-written.tkr"));
    for (auto _ : state) {
        const std::size_t count = copy->captions.size();
        writeDocument(target, qsizetype(count), [&copy, count](qsizetype i) {
            // As the worker does: the scattered captions fetched ahead.
            if (std::size_t(i) + 16 < count)
                __builtin_prefetch(copy->captions[std::size_t(i) + 16].data());
            return DocumentItem{copy->captions[std::size_t(i)], copy->checked[std::size_t(i)] != 0};
        });
    }
}

// The floor of a save: the bytes Save writes put in a file with one
// write, cut to their length and synced (write, ftruncate, fdatasync).
void BM_WriteAndSyncFloor(benchmark::State& state)
{
    const QString saved = g_dir->filePath(QStringLiteral("floor-source.tkr"));
    {
        BenchWindow w(g_dir->path());
        w.form.document().load(documentOf(int(state.range(0))));
        w.form.document().setFile(saved);
        w.form.document().save({});
    }
    QFile source(saved);
    if (!source.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the saved file cannot be read");
        return;
    }
    const QByteArray bytes = source.readAll();
    const QByteArray target = g_dir->filePath(QStringLiteral("floor.tkr")).toLocal8Bit();
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) {
        state.SkipWithError("the floor's file cannot be made");
        return;
    }
    for (auto _ : state) {
        bool ok = ::lseek(fd, 0, SEEK_SET) == 0;
        for (qsizetype done = 0; ok && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
            ok = n > 0;
            done += n;
        }
        ok = ok && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fdatasync(fd) == 0;
        if (!ok) {
            state.SkipWithError("the floor's write failed");
            break;
        }
    }
    ::close(fd);
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

// Save alone, with the versions kept on disk written between the saves:
// what the save holds the window's thread for, and (versionsMs) what the
// worker then takes to write the new version and the index.
void BM_SaveDocumentThenVersions(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    BenchWindow w(g_dir->path());
    ChecklistDocument& doc = w.form.document();
    doc.load(path);
    doc.setFile(g_dir->filePath(QStringLiteral("saved-versions.tkr")));
    double versionsMs = 0;
    for (auto _ : state) {
        doc.save({});
        state.PauseTiming();
        QElapsedTimer clock;
        clock.start();
        doc.versionStore()->wait();
        versionsMs += double(clock.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["versionsMs"] = benchmark::Counter(versionsMs, benchmark::Counter::kAvgIterations);
}

// The same work in plain C++: read, decode UTF-8, split at line ends, sort
// stably by the caption comparison.
void BM_PlainBaseline(benchmark::State& state)
{
    const std::string path = documentOf(int(state.range(0))).toStdString();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string bytes = buffer.str();
        const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        std::vector<std::pair<QString, bool>> items;
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
                if (i > start)
                    items.emplace_back(text.mid(start + 1, i - start - 1), text[start] == QLatin1Char('1'));
                start = i + 1;
            }
        }
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return compareCaptions(a.first, b.first) < 0; });
        benchmark::DoNotOptimize(items.data());
    }
}

// The fair baseline: read, split at line ends and sort stably by an 8-byte
// prefix of the folded caption, the full comparison only where prefixes tie.
// The captions stay bytes, as the program keeps Latin-1 text.
void BM_FairBaseline(benchmark::State& state)
{
    const std::string path = documentOf(int(state.range(0))).toStdString();
    struct Line {
        quint64 prefix;
        const char* caption;
        quint32 size;
        bool checked;
    };
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c; };
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string bytes = buffer.str();
        std::vector<Line> lines;
        std::size_t start = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != '\r' && bytes[i] != '\n')
                continue;
            if (i > start) {
                Line line{0, bytes.data() + start + 1, quint32(i - start - 1), bytes[start] == '1'};
                for (quint32 k = 0; k < 8; ++k)
                    line.prefix = (line.prefix << 8) | (k < line.size ? quint8(fold(line.caption[k])) : 0);
                lines.push_back(line);
            }
            start = i + 1;
        }
        std::stable_sort(lines.begin(), lines.end(), [&fold](const Line& a, const Line& b) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            const quint32 n = std::min(a.size, b.size);
            for (quint32 k = 8; k < n; ++k)
                if (fold(a.caption[k]) != fold(b.caption[k]))
                    return quint8(fold(a.caption[k])) < quint8(fold(b.caption[k]));
            return a.size < b.size;
        });
        benchmark::DoNotOptimize(lines.data());
    }
}

} // namespace

BENCHMARK(BM_OpenDocument)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_OpenSavedOrder)->ArgsProduct({{1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_OpenRandomOrder)->ArgsProduct({{1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ReadAndSplitOnly)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ReadDocumentTexts)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_FirstGroupSwitchAfterLoad)->ArgsProduct({{1000000}, {1, 2}})->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SaveDocument)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SaveDocumentThenVersions)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_SaveInBackground)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3)->UseManualTime();
BENCHMARK(BM_WriteCopy)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_WriteAndSyncFloor)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_PlainBaseline)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_FairBaseline)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv)
{
    // Ten million items take gigabytes and most of a minute to make: only
    // when asked for (TICKORA_BENCH_10M=1). Opened in alphabetical order,
    // beside the floor; saved on the window's thread and in the background.
    if (qEnvironmentVariableIntValue("TICKORA_BENCH_10M") == 1) {
        benchmark::RegisterBenchmark("BM_OpenSavedOrder", &BM_OpenSavedOrder)
            ->Args({10000000, 0})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_OpenRandomOrder", &BM_OpenRandomOrder)
            ->Args({10000000, 0})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_ReadAndSplitOnly", &BM_ReadAndSplitOnly)
            ->Arg(10000000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_SaveDocument", BM_SaveDocument)
            ->Arg(10000000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_SaveInBackground", BM_SaveInBackground)
            ->Arg(10000000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseManualTime();
        benchmark::RegisterBenchmark("BM_WriteAndSyncFloor", BM_WriteAndSyncFloor)
            ->Arg(10000000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
    }
    return runWindowBenchmarks(argc, argv, &g_dir);
}
