#pragma once
// The main window's own state, for tests and benchmarks that set up or look
// at what no command shows (a document marked modified, a file name, a fill
// outside any command).
#include "window/MainWindow.h"
#include "window/RecoveryKeeper.h"

struct MainWindowAccess {
    static bool& modified(MainWindow& w) { return w.FModified; }
    static QString& currentFile(MainWindow& w) { return w.FCurrentFile; }
    static bool& loading(MainWindow& w) { return w.FLoading; }
    static bool restyling(const MainWindow& w) { return w.FRestyling; }
    static RecoveryKeeper& recovery(MainWindow& w) { return *w.m_recovery; }
};
