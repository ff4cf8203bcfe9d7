// The commands for scripts at 1,000 to 1,000,000 items. Without a window a
// command reads the file and, when it changes it, writes it: it should cost
// no more than one open and one save of the list (BM_OpenAndSave, the
// document's own, without a window). With a window that has the file open,
// the command is an edit there, which should take less than a frame.
#include "BenchSupport.h"
#include "document/ChecklistDocument.h"
#include "document/DocumentFormat.h"
#include "scripting/ScriptBus.h"
#include "scripting/ScriptOnFile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* g_dir = nullptr;

// The list as the program saves it: in alphabetical order.
QString savedListOf(int count)
{
    const QString path = g_dir->filePath(QStringLiteral("saved%1.tkr").arg(count));
    if (QFile::exists(path))
        return path;
    ChecklistDocument document;
    document.load(benchDocument(g_dir->path(), count));
    document.putInOrder();
    document.setFile(path);
    document.setModified(true);
    document.save({});
    return path;
}

// An item of the list, half way through it.
QString itemOf(const QString& path)
{
    const std::vector<DocumentLine> lines = readDocument(path);
    return lines[lines.size() / 2].caption;
}

void BM_OpenAndSave(benchmark::State& state)
{
    const QString path = savedListOf(int(state.range(0)));
    for (auto _ : state) {
        ChecklistDocument document;
        document.load(path);
        document.setModified(true);
        document.save({});
    }
}

// Each run ticks or clears one item, alternately: a read and a write each time.
void BM_TickOnFile(benchmark::State& state)
{
    const QString path = savedListOf(int(state.range(0)));
    ScriptCommand command;
    command.file = path;
    command.text = itemOf(path);
    command.kind = ScriptCommand::Kind::Untick;
    runScriptOnFile(command);
    bool tick = true;
    for (auto _ : state) {
        command.kind = tick ? ScriptCommand::Kind::Tick : ScriptCommand::Kind::Untick;
        tick = !tick;
        if (const ScriptOutcome outcome = runScriptOnFile(command); outcome.exitCode != 0)
            state.SkipWithError(outcome.error.toUtf8().constData());
    }
}

// Each run adds an item or removes it again.
void BM_AddOnFile(benchmark::State& state)
{
    const QString path = savedListOf(int(state.range(0)));
    ScriptCommand command;
    command.file = path;
    command.text = QStringLiteral("Pick up the parcel");
    // Left in by a run of an odd number of iterations.
    command.kind = ScriptCommand::Kind::Remove;
    runScriptOnFile(command);
    bool add = true;
    for (auto _ : state) {
        command.kind = add ? ScriptCommand::Kind::Add : ScriptCommand::Kind::Remove;
        add = !add;
        if (const ScriptOutcome outcome = runScriptOnFile(command); outcome.exitCode != 0)
            state.SkipWithError(outcome.error.toUtf8().constData());
    }
}

// A read alone: --list prints every item.
void BM_ListOnFile(benchmark::State& state)
{
    const QString path = savedListOf(int(state.range(0)));
    ScriptCommand command;
    command.kind = ScriptCommand::Kind::List;
    command.file = path;
    for (auto _ : state)
        benchmark::DoNotOptimize(runScriptOnFile(command).output.size());
}

// The same tick as it reaches a window with the file open, to the list
// shown again in its order.
void BM_TickInWindow(benchmark::State& state)
{
    const QString path = savedListOf(int(state.range(0)));
    const QString caption = itemOf(path);
    BenchWindow w(g_dir->path());
    w.form.document().load(path);
    QApplication::processEvents();
    auto* service = w.form.findChild<ScriptService*>();
    bool tick = true;
    for (auto _ : state) {
        if (service->Run(tick ? QStringLiteral("tick") : QStringLiteral("untick"), caption, path).value(0) != "0")
            state.SkipWithError("the command failed");
        tick = !tick;
        QApplication::processEvents();
    }
    w.form.document().setModified(false);
}

void BM_AddInWindow(benchmark::State& state)
{
    const QString path = savedListOf(int(state.range(0)));
    BenchWindow w(g_dir->path());
    w.form.document().load(path);
    QApplication::processEvents();
    auto* service = w.form.findChild<ScriptService*>();
    service->Run(QStringLiteral("remove"), QStringLiteral("Pick up the parcel"), path); // as above
    bool add = true;
    for (auto _ : state) {
        const QStringList answer = service->Run(add ? QStringLiteral("add") : QStringLiteral("remove"),
                                                QStringLiteral("Pick up the parcel"), path);
        if (answer.value(0) != "0")
            state.SkipWithError(answer.value(2).toUtf8().constData());
        add = !add;
        QApplication::processEvents();
    }
    w.form.document().setModified(false);
}

} // namespace

BENCHMARK(BM_OpenAndSave)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickOnFile)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddOnFile)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListOnFile)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickInWindow)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddInWindow)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv, &g_dir); }
