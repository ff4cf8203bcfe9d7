#pragma once
// Keeps the window's unsaved changes in its recovery file: a change of the
// list starts the wait (see RecoverySchedule); when it is over and the
// document still has unsaved changes, a copy of the list is made in slices
// between events and written on a worker thread.
#include "document/Recovery.h"
#include "document/RecoveryStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class ListItems;

class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    struct Document {
        std::function<QString()> key;        // recoveryDocumentKey of the window's document
        std::function<bool()> modified;      // it has unsaved changes
        std::function<void(const QString&)> log; // a failed write is noted there
    };
    RecoveryKeeper(ListItems* items, Document document, QObject* parent = nullptr);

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

private:
    void due();
    void copySlice();
    void reportError();

    ListItems* m_items;
    Document m_document;
    RecoveryStore m_store;
    RecoverySchedule m_schedule;
    QTimer m_timer;
    QTimer m_slice; // the next slice of the copy, once events have run
    std::unique_ptr<ItemsSnapshot> m_snapshot; // the copy being made
    QElapsedTimer m_clock;
};
