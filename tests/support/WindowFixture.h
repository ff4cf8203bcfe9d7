#pragma once
// A main window on the offscreen platform with a scripted dialog double, a
// registry and a log of its own in a temporary folder.
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "WindowParts.h"
#include "diagnostics/DebugLog.h"
#include "settings/FormSettings.h"
#include "settings/RecentFileList.h"
#include "widgets/Timer.h"
#include "window/AboutBox.h"
#include "window/ChangedFileBar.h"
#include "window/DocumentWatcher.h"
#include "window/FindBar.h"
#include "window/MainWindow.h"
#include "window/RecoveryKeeper.h"
#include "window/StatusBar.h"

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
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
    // Adds items as a load does (outside any command) and refreshes with a sort.
    void fill(const QStringList& entries);
    // The window's document and its parts, found by their object names.
    ChecklistDocument& document() const { return form->document(); }
    ChecklistView* list() const { return listOf(*form); }
    QAction* action(const char* name) const { return actionOf(*form, name); }
    QToolButton* button(const char* name) const { return partOf<QToolButton>(*form, name); }
    StatusBar* statusBar() const { return partOf<StatusBar>(*form, "StatusBar1"); }
    // The bar for a file changed elsewhere, which has no stored name.
    ChangedFileBar* changeBar() const { return form->findChild<ChangedFileBar*>(); }
    template <class T = QWidget>
    T* part(const char* name) const
    {
        return partOf<T>(*form, name);
    }
    // The refreshes of the user's input: the context menu opened (no sort),
    // the sort mode shown chosen again (with a sort).
    void refresh() const { refreshShown(*form); }
    void refreshSorted() const { ::refreshSorted(*form); }
    ListItem* itemCalled(const QString& caption) const;
    // The messages of the log's lines (time stamp cut off).
    QStringList logMessages() const;
    void clearLog();
    // Save writes on a worker: waits for it (see WindowParts.h).
    void waitForSave() const { ::waitForSave(*form); }
    void saveNow() const { ::saveNow(*form); }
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
