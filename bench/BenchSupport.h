#pragma once
// What the benchmarks share: generated documents and a shown main window.
#include "window/AboutBox.h"
#include "window/MainWindow.h"

#include <QString>

class QTemporaryDir;
class ScriptedDialogs;

// A checklist document of `count` items in `folder` (made once, then reused):
// "1" or "0" and two words and a number, a fifth of the items checked, in
// random order, CR LF after every line.
QString benchDocument(const QString& folder, int count);

// The main window with its About dialog, shown, logging into `folder`; it
// closes without asking about changes.
struct BenchWindow {
    AboutBox about;
    MainWindow form;
    explicit BenchWindow(const QString& folder);
    ~BenchWindow();
};

// The main of a window benchmark: an offscreen application under the
// program's names, its settings and state in a temporary folder, and dialogs
// that answer any unexpected question with Cancel. `dir` and `dialogs`, when
// given, point at them while the benchmarks run.
int runWindowBenchmarks(int& argc, char** argv, QTemporaryDir** dir = nullptr, ScriptedDialogs** dialogs = nullptr);
