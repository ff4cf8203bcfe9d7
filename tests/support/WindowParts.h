#pragma once
// The main window's parts as a user meets them: widgets, components and
// commands found by their stored object names, and the refreshes the user's
// own input makes.
#include "checklistview/ChecklistView.h"
#include "diagnostics/DebugLog.h"
#include "document/ChecklistDocument.h"
#include "widgets/Timer.h"
#include "window/DocumentWatcher.h"
#include "window/FindBar.h"
#include "window/MainWindow.h"
#include "window/RecoveryKeeper.h"

#include <QAction>
#include <QTest>
#include <cstdio>
#include <cstdlib>

// The window's part of type T called `name`; a part that is not there ends
// the program, as no test could go on without it.
template <class T = QWidget>
T* partOf(const QObject& window, const char* name)
{
    static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value, "found by its own type, which needs Q_OBJECT");
    T* part = window.findChild<T*>(QString::fromLatin1(name));
    if (!part) {
        std::fprintf(stderr, "The window has no %s\n", name);
        std::abort();
    }
    return part;
}

inline ChecklistView* listOf(const MainWindow& window) { return partOf<ChecklistView>(window, "lvMain"); }
inline QAction* actionOf(const MainWindow& window, const char* name) { return partOf<QAction>(window, name); }

// The refresh the context menu makes as it opens (from the keyboard here),
// without a sort; the menu is dismissed.
inline void refreshShown(MainWindow& window) { QTest::keyClick(listOf(window), Qt::Key_Menu); }

// Save writes on a worker: waits for the writes under way and lets the
// window hear how each ended, as its event loop would.
inline void waitForSave(MainWindow& window)
{
    ChecklistDocument& document = window.document();
    while (document.isSaving()) {
        document.waitForWrite();
        QCoreApplication::sendPostedEvents(&document);
    }
}

// Save as the user asks for it, once its write has ended.
inline void saveNow(MainWindow& window)
{
    actionOf(window, "Save1")->trigger();
    waitForSave(window);
}

// The refresh with a sort that choosing the sort mode shown makes.
inline void refreshSorted(MainWindow& window)
{
    switch (window.document().sortMode()) {
    case SortMode::Alphabetical:
        actionOf(window, "AlphaSort")->trigger();
        break;
    case SortMode::UncheckedFirst:
        actionOf(window, "SortByUnChecked")->trigger();
        break;
    case SortMode::CheckedFirst:
        actionOf(window, "SortByChecked")->trigger();
        break;
    }
}

// The tool bar's buttons by their stored names, in order, with the hint each
// shows (and a screen reader says for its picture), as the design has them.
struct ToolButtonHint {
    const char* name;
    const char* hint;
};
inline constexpr ToolButtonHint kToolButtonHints[] = {
    {"btnNew", "New checklist"},
    {"btnOpen", "Open checklist file"},
    {"btnSave", "Save checklist file"},
    {"btnPrint", "Print"},
    {"btnExit", "Exit"},
    {"btnInsert", "Insert checklist item"},
    {"btnDelete", "Deleted currect item"},
    {"btnEdit", "Edit current item"},
    {"btnSortByAlpha", "Alpha sort"},
    {"btnSortByUnChecked", "Sort by unchecked"},
    {"btnSortByChecked", "Sort by checked"},
};
