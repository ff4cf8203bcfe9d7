/*
 * Builds the checklist files and the window that the benchmarks measure, and runs them. The runner
 * prepares the environment, application and temporary folder, hands out pointers to its locals,
 * then starts the registered benchmarks. These create their documents and windows inside that
 * folder, so everything they use must be gone before the runner returns.
 */
#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "WindowParts.h"
#include "core/ProgramIdentity.h"
#include "widgets/Application.h"

#include "diagnostics/DebugLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>

QString benchDocument(const QString& folder, int count)
{
    const QString path = QDir(folder).filePath(QStringLiteral("list%1.tkr").arg(count));
    if (QFile::exists(path))
        return path;
    // The fixed seed gives the same bytes for a given count on every run, keeping timings
    // comparable.
    std::mt19937 rng(1);
    static const char* words[] = {"milk", "Bread",  "eggs",    "Call",  "plumber", "pay",    "rent",
                                  "Buy",  "stamps", "fix",     "bike",  "Water",   "plants", "email",
                                  "Anna", "book",   "flights", "renew", "passport"};
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        // The mark touches the caption: a checked line may read "1milk Bread 123".
        bytes += rng() % 5 == 0 ? '1' : '0';
        bytes += words[rng() % 19];
        bytes += ' ';
        bytes += words[rng() % 19];
        bytes += ' ';
        bytes += QByteArray::number(rng() % 100000);
        bytes += "\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
    return path;
}

BenchWindow::BenchWindow(const QString& folder)
{
    frmAbout = &about;
    partOf<DebugLog>(form, "DebugLog1")->setLogFile(QDir(folder).filePath(QStringLiteral("DebugLog.Txt")));
    form.show();
    QApplication::processEvents();
}

BenchWindow::~BenchWindow()
{
    form.document().setModified(false);
    // Runs before the members are destroyed, so the global never points at a dead dialog.
    frmAbout = nullptr;
}

int runWindowBenchmarks(int& argc, char** argv, QTemporaryDir** dir, ScriptedDialogs** dialogs)
{
    // Qt picks its platform plugin while the application is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_STATE_HOME", folder.filePath(QStringLiteral("state")).toUtf8());
    setProgramIdentity();
    ScriptedDialogs scripted;
    // Filled in before the run, since benchmarks read them through globals.
    if (dir)
        *dir = &folder;
    if (dialogs)
        *dialogs = &scripted;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
