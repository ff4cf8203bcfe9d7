#pragma once
// The versions of each document this machine read or wrote, kept on disk
// beside the recovery files: a copy of the document made elsewhere (a sync
// tool's conflict copy) that turns up after a restart still finds the
// version it came from, and merges three-way.
//
// Per document the folder holds an index, "<prefix>index", and one file per
// version, "<prefix><id>.tkr", in the document's own format; <prefix> is
// the one of the document's recovery files (a hash of its path), and the
// index holds the path itself. The index lists the versions kept, oldest
// first, each with the one it came from, its number of items, the size and
// SHA-1 of its file, the stamp the document's file had as it was read
// or written, and for a version written, the renames made since the one it
// came from. A version whose file does not match is no version, and an
// index that cannot be read is none: the merge is then two-way.
//
// Writes go through the checked writer on a worker thread, one after the
// other, so a million items never hold the window's thread; the folder is
// made with mode 700, and a symbolic link in it is neither followed nor
// removed.
//
// Two windows of one document, or two instances of the program, each keep
// their own versions of it: a write takes the document's lock in the folder
// ("<prefix>lock"), reads the index as it is then and writes it back with
// the versions given in place of those it was given before, so that neither
// loses the other's. A version dropped by one writer to keep to the number
// kept stays out; the new ones go last; two versions read from one file are
// one; and the index keeps no more than kVersionsKeptPerDocument (see
// capVersions).
#include "document/DocumentOnDisk.h"
#include "document/KeptItems.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// How many versions of a document are kept, here and on disk.
inline constexpr std::size_t kVersionsKeptPerDocument = 4;

// $XDG_STATE_HOME/Tickora/versions (default ~/.local/state/Tickora/versions).
QString versionsFolder();

struct StoredVersion {
    quint64 id = 0;
    quint64 from = 0; // the version it came from; 0: not known (read from a file)
    FileStamp stamp;  // the document's file as this version was read or written
    qint64 count = 0; // items
    qint64 bytes = 0; // of its file
    QByteArray hash;  // SHA-1 of its file; empty until it is written
    // Of a version written here, the renames made since the one it came
    // from (from, to), as the undo history knew them; a file alone shows
    // none, so another window that reads this version finds them here.
    std::vector<std::pair<QString, QString>> renames;

    friend bool operator==(const StoredVersion&, const StoredVersion&) = default;
};

// The bytes of a version's file, and back; nothing when they are not what
// encodeVersion gives.
QByteArray encodeVersion(const KeptItems& items);
std::shared_ptr<const KeptItems> decodeVersion(const QByteArray& bytes);
// The index of the document `key`, and back; nothing when the bytes are
// damaged or of another document.
QByteArray encodeVersionIndex(const QString& key, const std::vector<StoredVersion>& versions);
std::optional<std::vector<StoredVersion>> decodeVersionIndex(const QByteArray& bytes, const QString& key);

// Drops from `versions` (oldest first, each with the one it came from, as
// `stored` gives it) those beyond `cap`, the newest always kept: first the
// oldest save in the middle of a line (one that came from another, and that
// another came from), which then came from the one it came from; else the
// oldest that no version kept came from; else the oldest. A line thus keeps
// its start, the base a copy made elsewhere needs, and its last save, the
// one that becomes the copy, through any number of saves.
template <class V, class Stored>
void capVersions(std::vector<V>& versions, std::size_t cap, Stored stored)
{
    while (versions.size() > cap && versions.size() > 1) {
        const auto cameFrom = [&](quint64 id) {
            return std::any_of(versions.begin(), versions.end(), [&](V& v) { return stored(v).from == id; });
        };
        std::size_t drop = versions.size();
        for (std::size_t i = 0; i + 1 < versions.size() && drop == versions.size(); ++i) {
            if (stored(versions[i]).from != 0 && cameFrom(stored(versions[i]).id))
                drop = i;
        }
        for (std::size_t i = 0; i + 1 < versions.size() && drop == versions.size(); ++i) {
            if (!cameFrom(stored(versions[i]).id))
                drop = i;
        }
        if (drop == versions.size())
            drop = 0;
        const StoredVersion gone = stored(versions[drop]);
        for (V& v : versions) {
            if (stored(v).from == gone.id)
                stored(v).from = gone.from;
        }
        versions.erase(versions.begin() + std::ptrdiff_t(drop));
    }
}

class VersionStore {
public:
    explicit VersionStore(const QString& folder = versionsFolder());
    // Waits for the writes in flight.
    ~VersionStore();
    VersionStore(const VersionStore&) = delete;
    VersionStore& operator=(const VersionStore&) = delete;

    QString folder() const { return m_folder; }

    // The versions kept of the document `key` (recoveryDocumentKey), oldest
    // first: as last given to write() here, else as its index holds them.
    std::vector<StoredVersion> find(const QString& key) const;
    // The versions of `key` as its index on disk lists them now, those
    // other writers gave included; on any thread.
    std::vector<StoredVersion> listed(const QString& key) const { return readIndex(key); }
    // The items of a version find() gave; unset when its file is missing,
    // not a regular file or does not match the index.
    std::shared_ptr<const KeptItems> read(const QString& key, const StoredVersion& version) const;

    // The versions of `key` from now on, oldest first: each with items is
    // written unless its file is there already, then the index lists them
    // all, and the document's other version files go.
    struct Kept {
        StoredVersion version;
        std::shared_ptr<const KeptItems> items; // unset: on disk already
    };
    void write(const QString& key, std::vector<Kept> versions);
    // Drops the versions of every document but those of `keep` (paths) and
    // those with a file in the recovery folder `recoveryFolder`.
    void prune(const QStringList& keep, const QString& recoveryFolder);

    // Waits for every write given so far.
    void wait();
    // Why the last failed write failed, once; empty when none did.
    QString takeError();

private:
    void run(std::function<void()> job);
    void writeNow(const QString& key, std::vector<Kept> versions);
    // `given` added to the index as it is on disk (`onDisk`), under the lock.
    std::vector<Kept> mergedWithIndex(const QString& key, const std::vector<StoredVersion>& onDisk,
                                      std::vector<Kept> given) const;
    void pruneNow(const QStringList& keep, const QString& recoveryFolder);
    QString indexPath(const QString& key) const;
    QString lockPath(const QString& key) const;
    QString versionPath(const QString& key, quint64 id) const;
    std::vector<StoredVersion> readIndex(const QString& key) const;

    QString m_folder;
    std::map<QString, std::vector<StoredVersion>> m_given; // by write(), by key
    std::mutex m_pendingLock;
    std::map<QString, std::vector<Kept>> m_pending; // given, not yet being written
    std::shared_future<void> m_job;                 // the last job given
    std::mutex m_errorLock;
    QString m_error;
    // By key, the versions this store last saw listed in the index (those
    // of them it no longer lists were dropped by another writer), and those
    // it was last given (those of them no longer given were dropped here).
    mutable std::mutex m_listedLock;
    mutable std::map<QString, std::vector<quint64>> m_listed;
    mutable std::map<QString, std::vector<quint64>> m_gave;
};
