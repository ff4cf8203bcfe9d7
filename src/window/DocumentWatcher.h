#pragma once
// Follows the open document's file for changes made by other programs and
// tells the window once a burst of events has settled.
//
// The file's folder is watched as well as the file: a file replaced by
// rename (as other programs and our own Save write it) or deleted drops out
// of the file watch, and its return shows only in the folder. Every event
// costs a stat; the content is read only when the stat cannot decide
// (DocumentOnDisk).
#include "document/DocumentOnDisk.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>

class DocumentWatcher : public QObject {
    Q_OBJECT
public:
    explicit DocumentWatcher(QObject* parent = nullptr);

    // The document now holds `path`, read from the file stamped `before`.
    void loaded(const QString& path, const FileStamp& before);
    // We wrote the document to `path` (see DocumentOnDisk::saved).
    void saved(const QString& path, const std::optional<WrittenFile>& written = std::nullopt);
    // The document has no file.
    void forget();
    // The file as it stands is taken as known (the user keeps the list over it).
    void accept();
    // The file now against the one read or written; for Save.
    DiskState check();
    const QString& path() const { return m_doc.path(); }

    // While this says no (a modal question is open), the look waits.
    std::function<bool()> MayTell;
    // The wait after the last event before the file is looked at (ms).
    void setSettleDelay(int ms) { m_settle.setInterval(ms); }
    QStringList watchedPaths() const { return m_watcher.files() + m_watcher.directories(); }

signals:
    // Each new state after a change event; Unchanged too when the document
    // is read, written, accepted or let go after another state was told.
    void stateChanged(DiskState state);
    // The file and its folder were looked at after a change event: a file
    // beside the document may have come or gone.
    void looked();

private:
    void follow();
    void settled();
    void tell(DiskState state);

    DocumentOnDisk m_doc;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    DiskState m_told = DiskState::Unchanged;
};
