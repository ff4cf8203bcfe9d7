#pragma once
// The recovery files of one running instance, and the scan for those that
// others left behind (see Recovery.h for the rules).
//
// A write takes a copy of the list on the calling thread and writes it on a
// worker, through the same checked writer as a save: a million items are
// copied in a few milliseconds, where writing them takes far longer than a
// frame. Each instance holds a lock file while it runs, so the scan can tell
// the files of a crashed instance from those of one still editing.
#include "document/DocumentFormat.h"
#include "document/Recovery.h"

#include <QLockFile>
#include <future>
#include <memory>

class ListItems;

// A copy of the items' captions and marks, in display order, that stays
// valid whatever the list does afterwards.
DocumentTexts snapshotItems(const ListItems& items);

// The same copy made a slice at a time, so that a million items never hold
// the window's thread for more than a frame: the caller lets events run
// between slices and starts again when the list changed meanwhile.
class ItemsSnapshot {
public:
    explicit ItemsSnapshot(const ListItems& items);
    // Copies items for about `budgetNs`; true once every item is copied.
    bool copy(qint64 budgetNs);
    DocumentTexts take() { return std::move(m_copy); }

private:
    const ListItems& m_items;
    int m_next = 0;
    DocumentTexts m_copy;
};

class RecoveryStore {
public:
    explicit RecoveryStore(const QString& folder = recoveryFolder());
    // Waits for a write in flight. The file stays: a window that goes
    // without being closed (the session ended) leaves its changes behind.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    QString folder() const { return m_folder; }
    QString instance() const { return m_instance; }

    // The recovery files of the document `key` that other instances wrote.
    std::vector<RecoveryFile> find(const QString& key) const;
    // The recovered document's file.
    QString dataPath(const RecoveryFile& file) const;
    // Renames a file the user declined, to be kept until its document is saved.
    void setAside(const RecoveryFile& file);
    // Takes over another instance's file (its changes are now on screen
    // here): from now on it is this instance's recovery of `key`.
    bool adopt(const RecoveryFile& file, const QString& key);

    // Starts writing `snapshot` as the recovery of the document `key`;
    // false (and nothing written) while the last write is still going on.
    bool writeLater(const QString& key, DocumentTexts snapshot);
    // Writes at once; throws when the file was not written.
    void writeNow(const QString& key, const DocumentTexts& snapshot);
    bool writing() const;
    void wait();
    // Why the last finished write failed, once; empty when it did not.
    QString takeError();

    // This instance's recovery file goes: its changes were saved or dropped.
    void discard();
    // The document `key` was saved: this instance's file and the ones set
    // aside for that document go. Call it once the save has returned: the
    // writer returns only when the new document is on the disk, so no power
    // cut can take both the saved document and its recovery file.
    void saved(const QString& key);
    // This instance's recovery file, empty when there is none.
    QString currentFile() const;

private:
    QString filePath(const QString& baseName, const QString& suffix) const;
    // Makes the folder and takes this instance's lock; false when it cannot.
    bool prepare();
    // Before writing for `key`: the file of another document goes.
    void switchTo(const QString& key);
    void remove(const QString& baseName);
    void collect();

    QString m_folder;
    QString m_instance;
    std::unique_ptr<QLockFile> m_lock;
    std::optional<QString> m_key; // the document this instance's file is of
    bool m_written = false;       // this instance's file exists
    std::future<QString> m_write; // the write in flight: its error, if any
    QString m_error;
};
