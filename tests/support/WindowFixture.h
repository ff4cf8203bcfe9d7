#pragma once
// A main window on the offscreen platform with a scripted dialog double, a
// registry and a log of its own in a temporary folder.
#include "QtPrinters.h"
#include "MainWindowAccess.h"
#include "ScriptedDialogs.h"
#include "diagnostics/DebugLog.h"
#include "window/AboutBox.h"
#include "window/MainWindow.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the window (with the given command line).
    void start(const QStringList& arguments = {});
    // Items in display order as "caption" or "[x] caption".
    QStringList shown() const;
    QStringList captions() const;
    // Adds items directly (outside any command) and refreshes with a sort.
    void fill(const QStringList& entries);
    ListItem* itemCalled(const QString& caption) const;
    // The messages of the log's lines (time stamp cut off).
    QStringList logMessages() const;
    void clearLog();
    // Closes the window as its close box does; true when it closed.
    bool closeWindow();
    // Writes bytes to a file in the temporary folder; gives its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& path) const;
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString logPath;
    std::unique_ptr<ScriptedDialogs> dlg;
    std::unique_ptr<AboutBox> about;
    std::unique_ptr<MainWindow> form;
};
