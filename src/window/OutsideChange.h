#pragma once
// What the window does when another program changes, deletes or moves the
// open document's file: it watches the file (DocumentWatcher), shows the
// bar above the list (ChangedFileBar), reads the file again where nothing
// of the user's is lost, and asks before a Save writes over their changes.
//
// It follows the document's loads, saves and New by itself; what it needs
// of the window (the question before the list is dropped, Save, Save as,
// the refresh of what the window shows) it is given at construction.
#include "checklist/ItemHistory.h"
#include "document/BackgroundMerge.h"
#include "document/ChecklistMerge.h"
#include "document/CopyMerge.h"
#include "document/DocumentOnDisk.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class ChangedFileBar;
class ChecklistDocument;
class ChecklistView;
class DebugLog;
class DocumentWatcher;
class QWidget;
class StatusBar;
enum class DiskState;

class OutsideChange : public QObject {
    Q_OBJECT
public:
    struct Window {
        std::function<bool()> mayDrop;               // asks about unsaved changes; false: keep the list
        std::function<void(QObject* reporter)> save; // the window's Save; a failure is `reporter`'s
        std::function<void()> saveAs;                // the window's Save as
        std::function<void()> showState;             // the window shows the list's state anew (no sort)
    };
    // The bar goes into `window`'s layout, above `list`; the bar is the
    // window's widget, shown and hidden from here.
    OutsideChange(ChecklistDocument& document, ChecklistView* list, StatusBar* statusBar, DebugLog* log, Window window,
                  QWidget* parent);

    // Before Save writes the file: true unless another program changed it
    // since it was read or written and the user does not want it overwritten.
    bool mayOverwrite();

private:
    void show(DiskState state);
    // Reads the file again, keeping the selection and the scrolled place.
    void reload();
    // The merge of the file as another program left it into the unsaved
    // list, worked out away from the window: asked about when it holds a
    // conflict, made when not (or once settled).
    void merged(const std::shared_ptr<const BackgroundMerge::Ready>& merge);
    // Starts that merge, from the version the file came from: first the
    // copies beside it are looked at, away from the window.
    void startMerge();
    void apply(const BackgroundMerge::Ready& merge);
    // The bar's buttons that follow the history (an undo of the merge).
    void showMergeState();
    void selectFirstMerged();
    void undoMerge();
    void forgetMerge();
    // The sync tools' conflict copies beside the file, merged into the list
    // as they come, one at a time and away from the window; moved to the
    // trash once a save holds what they brought.
    void lookForCopies();
    void copyMerged(const std::shared_ptr<const CopyMerge::Ready>& merge);
    void trashCopies(const QString& saved);

    BackgroundMerge* m_background;
    CopyMerge* m_copyMerge;
    // A merge waiting for the conflict to be settled.
    std::shared_ptr<const BackgroundMerge::Ready> m_pending;
    std::shared_ptr<const ItemHistory::MergeState> m_merged; // of the file
    std::shared_ptr<const ItemHistory::MergeState> m_shown;  // the one the bar tells of
    // The conflict copies looked at, as they were then: `state` is the merge
    // of what one brought, unset when it brought nothing new.
    struct Copy {
        QString path;
        FileStamp stamp;
        bool read = false;
        std::shared_ptr<const ItemHistory::MergeState> state;
    };
    std::vector<Copy> m_copies;

    ChecklistDocument& m_document;
    ChecklistView* m_list;
    StatusBar* m_statusBar;
    DebugLog* m_log;
    Window m_window;
    ChangedFileBar* m_bar;
    DocumentWatcher* m_watch;
};
