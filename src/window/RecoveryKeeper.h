#pragma once
// Keeps the window's unsaved changes in its recovery file: a change of the
// list starts the wait (see RecoverySchedule); when it is over and the
// document still has unsaved changes, a copy of the list is made in slices
// between events and written on a worker thread. It follows the document's
// loads, saves and New by itself, offers the changes crashed instances left
// at first show, and keeps or drops the changes when the desktop session ends.
#include "document/Recovery.h"
#include "document/RecoveryStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class ChecklistDocument;
class DebugLog;

class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    // Questions are asked, and failed writes noted, through `log`.
    RecoveryKeeper(ChecklistDocument& document, DebugLog* log, QObject* parent = nullptr);

    RecoveryStore& store() { return m_store; }
    // The waits of the schedule; tests shorten them.
    void setDelays(int quietMs, int longestMs);

    // The list changed.
    void changed();
    // Writes the changes now, on this thread (the session is ending).
    void writeNow();
    // The changes were saved as `key`, or dropped: the file goes.
    void saved(const QString& key);
    void discard();

    // At first show: offers the changes crashed instances left to the
    // document of the command line (empty: an untitled one), newest first,
    // one question each. The first taken back become this window's unsaved
    // changes; the next crashed window's are then offered in a window of
    // their own, started on the same document, and so on. A damaged file is
    // offered as what it is, with the items it still holds; one with none
    // left is not offered and left as it is.
    void offer(const QString& argument);

    // Starts another window of the program on `document` (empty: an
    // untitled one); false when it could not be started.
    using WindowStarter = std::function<bool(const QString& document)>;
    // Replaces how that window is started (tests); an empty one puts the
    // program's own start back.
    static void setWindowStarter(WindowStarter starter);

    // The desktop session ends; `allowsInteraction` asks the session manager
    // whether a question may be shown, `mayDrop` asks the user about the
    // unsaved changes (false: cancelled, or the save failed), `cancel` stops
    // the logout.
    void sessionEnds(const std::function<bool()>& allowsInteraction, const std::function<bool()>& mayDrop,
                     const std::function<void()>& cancel);

signals:
    // The first write that failed in this run, with its reason: a crash
    // would lose the unsaved changes, which the user has to be told once.
    // Every failure is also noted in the log.
    void cannotKeep(const QString& reason);

private:
    // recoveryDocumentKey of the document.
    QString key() const;
    void due();
    void copySlice();
    void writeEnded();
    void reportError();
    void failed(const QString& reason);
    bool m_told = false; // cannotKeep was emitted

    ChecklistDocument& m_document;
    DebugLog* m_log;
    RecoveryStore m_store;
    RecoverySchedule m_schedule;
    QTimer m_timer;
    QTimer m_slice;                            // the next slice of the copy, once events have run
    QTimer m_inFlight;                         // looks whether the write on the worker has ended
    std::unique_ptr<ItemsSnapshot> m_snapshot; // the copy being made
    QElapsedTimer m_clock;
};
