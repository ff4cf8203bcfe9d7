// Opening and saving a large checklist, against a plain C++ baseline that
// reads, decodes, splits and stable-sorts the same lines.
#include "Application.h"
#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "SortOrder.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fstream>
#include <sstream>

namespace {

QTemporaryDir* g_dir = nullptr;

QString documentOf(int count) { return benchDocument(g_dir->path(), count); }

// Open: from the file to the sorted list on screen.
void BM_OpenDocument(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    BenchWindow w(g_dir->path());
    for (auto _ : state) {
        w.form.LoadDocument(path);
        QApplication::processEvents();
    }
}

void BM_SaveDocument(benchmark::State& state)
{
    const QString path = documentOf(int(state.range(0)));
    BenchWindow w(g_dir->path());
    w.form.LoadDocument(path);
    w.form.FCurrentFile = g_dir->filePath(QStringLiteral("saved.tkr"));
    for (auto _ : state)
        w.form.SaveDocument();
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

} // namespace

BENCHMARK(BM_OpenDocument)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SaveDocument)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PlainBaseline)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    Application::instance().Title = QStringLiteral("Tickora");
    ScriptedDialogs dialogs;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
