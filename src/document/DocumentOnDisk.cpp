#include "document/DocumentOnDisk.h"

#include "document/DocumentFormat.h"
#include "storage/ReadableFile.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <sys/stat.h>

FileStamp FileStamp::of(const QString& path)
{
    FileStamp stamp;
    struct stat st {};
    // A folder or a name that cannot be looked at is no document.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    stamp.inode = quint64(st.st_ino);
    stamp.device = quint64(st.st_dev);
    return stamp;
}

DiskState compareOnDisk(const FileStamp& known, const QByteArray& knownHash, const FileStamp& now,
                        const std::function<QByteArray()>& hashNow)
{
    if (!now.exists)
        return DiskState::Gone;
    if (now == known)
        return DiskState::Unchanged;
    if (knownHash.isEmpty() || now.size != known.size)
        return DiskState::Changed;
    const QByteArray hash = hashNow();
    return !hash.isEmpty() && hash == knownHash ? DiskState::Unchanged : DiskState::Changed;
}

QByteArray hashFile(const QString& path)
{
    // Only a document this program could have read is worth a hash: a file
    // swapped for a pipe or a device is never opened to wait on or read
    // without end, and one too large to be a document is not read at all.
    ReadableFile file;
    if (!file.open(path, kMaxDocumentBytes).isEmpty())
        return {};
    // The hash only ever meets another made by this process, and no one
    // works against it: Qt's own (on AES instructions where the processor
    // has them) reads a million-item file in milliseconds, where SHA-1 takes
    // some tens of them. Each chunk is filled before it is hashed, so a
    // short read cannot make the same bytes hash differently. The file is
    // read as far as its size at the open and a byte more, which a file
    // still growing shows as a change: no further.
    const qint64 wanted = file.size() + 1;
    const qint64 chunk = std::min<qint64>(wanted, qint64(1) << 20);
    QByteArray buffer(qsizetype(chunk), Qt::Uninitialized);
    size_t hash = 0;
    qint64 read = 0;
    for (bool end = false; !end && read < wanted;) {
        qint64 filled = 0;
        const qint64 piece = std::min(chunk, wanted - read);
        while (filled < piece) {
            const qint64 n = file.device().read(buffer.data() + filled, piece - filled);
            if (n < 0)
                return {};
            if (n == 0) {
                end = true;
                break;
            }
            filled += n;
        }
        read += filled;
        hash = qHashBits(buffer.constData(), size_t(filled), hash);
    }
    return QByteArray(reinterpret_cast<const char*>(&hash), sizeof hash);
}

QString documentRefusal(const QString& path)
{
    ReadableFile file;
    return file.open(path, kMaxDocumentBytes);
}

DocumentOnDisk::DocumentOnDisk(Hasher hasher) : m_hasher(std::move(hasher)) {}

void DocumentOnDisk::remember(const QString& path, const FileStamp& stamp)
{
    m_path = path;
    m_known = stamp;
    m_knownHash = stamp.exists ? m_hasher(path) : QByteArray();
    m_seen = m_known;
    m_seenState = DiskState::Unchanged;
}

void DocumentOnDisk::loaded(const QString& path, const FileStamp& before)
{
    remember(path, FileStamp::of(path));
    // Written while we read it: what we hold may be neither version.
    if (m_known != before) {
        m_known = before;
        m_knownHash.clear();
        m_seen = before;
    }
}

// Between our write and this stat another program could slip in a write of
// its own; that window is a few microseconds, against the cost of hashing
// every line as it is written.
void DocumentOnDisk::saved(const QString& path, const std::optional<WrittenFile>& written)
{
    if (!written) {
        remember(path, FileStamp::of(path));
        return;
    }
    m_path = path;
    m_known = written->stamp;
    m_knownHash = written->hash;
    m_seen = m_known;
    m_seenState = DiskState::Unchanged;
}

void DocumentOnDisk::forget()
{
    m_path.clear();
    m_known = {};
    m_knownHash.clear();
    m_seen = {};
    m_seenState = DiskState::Unchanged;
}

void DocumentOnDisk::accept()
{
    if (watching())
        remember(m_path, FileStamp::of(m_path));
}

DiskState DocumentOnDisk::check()
{
    if (!watching())
        return DiskState::Unchanged;
    const FileStamp now = FileStamp::of(m_path);
    if (now == m_seen && now.exists)
        return m_seenState;
    m_seenState = compareOnDisk(m_known, m_knownHash, now, [this] { return m_hasher(m_path); });
    m_seen = now;
    // The same content under a new stamp: the new stamp is the known one from now on.
    if (m_seenState == DiskState::Unchanged)
        m_known = now;
    return m_seenState;
}
