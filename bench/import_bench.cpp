// Importing a large plain text file: the whole command, from the chosen file
// to the sorted list on screen, and the reading and clean-up alone.
#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "WindowParts.h"
#include "core/ProgramIdentity.h"
#include "document/ImportReader.h"
#include "widgets/Application.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QTemporaryDir* g_dir = nullptr;
ScriptedDialogs* g_dialogs = nullptr;

// Lines as people write them: words, some indented or with trailing blanks,
// some blank, some accented; every line survives or is dropped, none refuses.
QString textOf(int lines)
{
    const QString path = g_dir->filePath(QStringLiteral("list%1.txt").arg(lines));
    if (QFile::exists(path))
        return path;
    std::mt19937 rng(1);
    static const char* words[] = {"milk", "Bread",  "eggs",    "Call",        "plumber",     "pay",    "rent",
                                  "Buy",  "stamps", "fix",     "bike",        "Water",       "plants", "email",
                                  "Anna", "book",   "flights", "caf\xC3\xA9", "cr\xC3\xA8me"};
    QByteArray bytes;
    for (int i = 0; i < lines; ++i) {
        switch (rng() % 10) {
        case 0:
            break; // blank
        case 1:
            bytes += "\t  ";
            [[fallthrough]];
        default:
            bytes += words[rng() % 19];
            bytes += ' ';
            bytes += words[rng() % 19];
            bytes += ' ';
            bytes += QByteArray::number(rng() % 100000);
            if (rng() % 4 == 0)
                bytes += "   ";
        }
        bytes += "\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
    return path;
}

void BM_Import(benchmark::State& state)
{
    const QString path = textOf(int(state.range(0)));
    BenchWindow w(g_dir->path());
    for (auto _ : state) {
        g_dialogs->files.push_back(path);
        actionOf(w.form, "Import1")->trigger();
        QApplication::processEvents();
    }
    state.counters["items"] = listOf(w.form)->Items()->Count();
}

void BM_ReadAndCleanUp(benchmark::State& state)
{
    const QString path = textOf(int(state.range(0)));
    for (auto _ : state) {
        ImportResult result = readImport(path);
        benchmark::DoNotOptimize(result.items.data());
    }
}

// A file of `size` bytes of one letter, after a short first line or not:
// a line far over the limit. Written once, then reused.
QString hugeLineFile(qint64 size, bool secondLine)
{
    const QString path = g_dir->filePath(QStringLiteral("huge%1-%2.txt").arg(size).arg(secondLine));
    if (QFile::exists(path))
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    if (secondLine)
        f.write("ok\r\n");
    const QByteArray block(1 << 20, 'x');
    for (qint64 left = size; left > 0; left -= block.size())
        if (f.write(block.constData(), qMin<qint64>(left, block.size())) <= 0)
            std::abort();
    return path;
}

// Each read runs in a process of its own, so the peak resident size is the
// read's own, not that of what ran before it in this process. The time is
// the read's alone, taken in the child.
void readInChild(benchmark::State& state, const QString& path, ImportOutcome expected)
{
    long peakKb = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            const auto start = std::chrono::steady_clock::now();
            const ImportResult result = readImport(path);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const bool written = write(pipeFds[1], &seconds, sizeof seconds) == ssize_t(sizeof seconds);
            _exit(written && result.outcome == expected ? 0 : 1);
        }
        close(pipeFds[1]);
        double seconds = 0;
        const bool got = read(pipeFds[0], &seconds, sizeof seconds) == ssize_t(sizeof seconds);
        close(pipeFds[0]);
        int status = 0;
        rusage child{};
        wait4(pid, &status, 0, &child);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the import did not give the expected outcome");
            return;
        }
        state.SetIterationTime(seconds);
        peakKb = std::max(peakKb, child.ru_maxrss);
    }
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}

// Refused at its second line, which is read no further.
void BM_HugeSecondLine(benchmark::State& state)
{
    readInChild(state, hugeLineFile(state.range(0), true), ImportOutcome::LineTooLong);
}

// A file of one line is refused for that, which needs its end: read to the end.
void BM_HugeSingleLine(benchmark::State& state)
{
    readInChild(state, hugeLineFile(state.range(0), false), ImportOutcome::OneLine);
}

} // namespace

BENCHMARK(BM_HugeSecondLine)
    ->Arg(qint64(256) << 20)
    ->Arg(qint64(2) << 30)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeSingleLine)
    ->Arg(qint64(256) << 20)
    ->Arg(qint64(2) << 30)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ReadAndCleanUp)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv, &g_dir, &g_dialogs); }
