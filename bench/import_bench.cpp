// Importing a large plain text file: the whole command, from the chosen file
// to the sorted list on screen, and the reading and clean-up alone.
#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "checklist/ImportCleanup.h"
#include "core/ProgramIdentity.h"
#include "widgets/Application.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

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
    static const char* words[] = {"milk", "Bread", "eggs", "Call", "plumber", "pay", "rent", "Buy", "stamps", "fix",
                                  "bike", "Water", "plants", "email", "Anna", "book", "flights", "caf\xC3\xA9", "cr\xC3\xA8me"};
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
        w.form.Import1Click();
        QApplication::processEvents();
    }
    state.counters["items"] = w.form.lvMain->Items()->Count();
}

void BM_ReadAndCleanUp(benchmark::State& state)
{
    const QString path = textOf(int(state.range(0)));
    for (auto _ : state) {
        ImportResult result = readImport(path);
        benchmark::DoNotOptimize(result.items.data());
    }
}

} // namespace

BENCHMARK(BM_Import)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ReadAndCleanUp)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    setProgramIdentity();
    ScriptedDialogs dialogs;
    g_dialogs = &dialogs;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
