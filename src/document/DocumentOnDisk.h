#pragma once
// The document's file as this program last read or wrote it, and whether it
// is still that file: another program (a second window on the same file, a
// sync folder, an editor) may have changed it, replaced it or taken it away.
//
// A look costs one stat. The content is hashed only when the stat cannot
// tell: the same size under another time or inode (a replace by rename, as
// our own Save does, or a touch). A different size is a change without
// reading a byte.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// What a stat says of a file.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0; // modification time, nanoseconds since the epoch
    quint64 inode = 0;     // a replace by rename gives a new one
    quint64 device = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
    static FileStamp of(const QString& path);
};

enum class DiskState { Unchanged, Changed, Gone };

// The rule: `known` and `knownHash` describe what we read or wrote, `now`
// the file at this moment; `hashNow` hashes the file as it is now, and is
// called only when the stamps cannot decide. An empty `knownHash` means the
// content we hold is not known to match any file, so any stamp but the
// known one is a change.
DiskState compareOnDisk(const FileStamp& known, const QByteArray& knownHash, const FileStamp& now,
                        const std::function<QByteArray()>& hashNow);

// A hash of the file's bytes, to compare with another made by this process;
// empty when the file cannot be read, is not a regular file or is larger
// than a document may be. Reads no further than the file's size.
QByteArray hashFile(const QString& path);

// Why the file at `path` cannot be opened as a document ("is a folder",
// "is a named pipe, not a file", "permission denied", "larger than 256 MB"),
// or "" when it can. It opens the file to know (without waiting on a pipe)
// and reads nothing. The readers of DocumentFormat.h make the same check
// and raise cannotOpenFile(path, reason) with it.
QString documentRefusal(const QString& path);

// One document's file, followed from load or save to the next.
// A file as we left it, stamped and hashed (hashFile) right after our write.
struct WrittenFile {
    FileStamp stamp;
    QByteArray hash;
};

class DocumentOnDisk {
public:
    using Hasher = std::function<QByteArray(const QString&)>;
    explicit DocumentOnDisk(Hasher hasher = hashFile);

    // The file was read; `before` is its stamp from just before the read.
    // A file that changed while it was read counts as changed already.
    void loaded(const QString& path, const FileStamp& before);
    // The file was written by us just now; `written`, when given, is how
    // the write left it, which spares reading it again.
    void saved(const QString& path, const std::optional<WrittenFile>& written = std::nullopt);
    // The document has no file any more.
    void forget();
    // The user keeps the list as it is over what is on disk now: the file as
    // it stands becomes the known one, so Save no longer warns of it.
    void accept();

    // The file now against the known one. A file unchanged in content but
    // with a new stamp is remembered by that stamp, and so is a change, so
    // a burst of events over the same file hashes it at most once.
    DiskState check();

    const QString& path() const { return m_path; }
    bool watching() const { return !m_path.isEmpty(); }

private:
    void remember(const QString& path, const FileStamp& stamp);

    Hasher m_hasher;
    QString m_path;
    FileStamp m_known;
    QByteArray m_knownHash;
    // The last stamp looked at and what it was found to be.
    FileStamp m_seen;
    DiskState m_seenState = DiskState::Unchanged;
};
