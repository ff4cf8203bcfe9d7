/*
 * Replaces a file by one of two routes, chosen in open. Usually write passes the bytes to a
 * QSaveFile and commit puts its temporary file in the target's place; otherwise write only
 * collects them in m_pending and commit overwrites the existing file through a descriptor. The
 * order is open, any number of writes, then one commit; m_open guards it, so write and commit
 * return false before open, after cancel and after a commit. replaceFile runs the whole sequence
 * for one block of bytes.
 */
#include "storage/FileReplacer.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The folder refuses a new file, but the file itself may be rewritten.
bool onlyInPlace(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // Both conditions count. In a writable folder the temporary file failed for some other reason,
    // and that is no ground for touching the old file directly.
    return ::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK) != 0;
}

bool writeAllAt(int fd, const char* p, qsizetype size)
{
    off_t at = 0;
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(size), at);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so one is supplied for the caller, which reports
        // errno as the reason.
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        at += n;
        size -= n;
    }
    return true;
}

bool readAllAt(int fd, QByteArray& bytes, qsizetype size)
{
    bytes.resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that the file ended before the expected size; the copy is then incomplete and
        // unfit for restoring.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

FileReplacer::FileReplacer(const QString& path) : m_path(path), m_file(path) {}

FileReplacer::~FileReplacer() = default; // QSaveFile removes an uncommitted temporary file

bool FileReplacer::open()
{
    m_error.clear();
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_open = true;
        return true;
    }
    m_error = m_file.errorString();
    if (!onlyInPlace(m_path))
        return false;
    m_error.clear();
    m_inPlace = true;
    m_open = true;
    return true;
}

bool FileReplacer::write(QByteArrayView bytes)
{
    if (!m_open)
        return false;
    if (m_inPlace) {
        m_pending.append(bytes);
        return true;
    }
    // A short write is retried for the rest, so the failure that stopped it gets its reason.
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const qint64 n = m_file.write(p, left);
        // Zero counts as failure too, or the loop would never end. The reason is read before
        // cancel, because cancelling gives the QSaveFile an error text of its own.
        if (n <= 0) {
            m_error = m_file.errorString();
            cancel();
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool FileReplacer::commit()
{
    if (!m_open)
        return false;
    m_open = false;
    if (m_inPlace)
        return rewriteInPlace();
    if (m_file.commit())
        return true;
    if (m_error.isEmpty())
        m_error = m_file.errorString();
    return false;
}

void FileReplacer::cancel()
{
    if (m_open && !m_inPlace)
        m_file.cancelWriting();
    m_open = false;
    m_pending.clear();
}

bool FileReplacer::rewriteInPlace()
{
    const QByteArray native = QFile::encodeName(m_path);
    // Read access lets a failed overwrite put the old bytes back.
    int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    bool canRestore = fd >= 0;
    // A file that may be written but not read can still be replaced, only without a copy of the
    // old bytes to fall back on.
    if (fd < 0)
        fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = systemError(errno);
        return false;
    }
    // The code is passed by value because the calls made here can change errno.
    auto fail = [&](int code) {
        m_error = systemError(code);
        ::close(fd);
        m_pending.clear();
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(errno);
    const off_t oldSize = st.st_size;
    const off_t newSize = off_t(m_pending.size());
    QByteArray old;
    if (canRestore)
        canRestore = readAllAt(fd, old, qsizetype(oldSize));

    // Reserve the room first: on a full disk this fails while the old content is untouched.
    if (newSize > oldSize) {
        // posix_fallocate returns its error instead of setting errno. Going from 100 to 300 bytes
        // extends the file to 300 here, so a failure cuts it back to 100 in case it had already
        // grown.
        const int rc = ::posix_fallocate(fd, 0, newSize);
        if (rc != 0) {
            const int ignored = ::ftruncate(fd, oldSize);
            (void)ignored;
            return fail(rc);
        }
    }
    // The cut comes last: going from 300 to 100 bytes, the old tail stays in the file until all
    // the new bytes are written.
    if (!writeAllAt(fd, m_pending.constData(), m_pending.size()) || ::ftruncate(fd, newSize) != 0) {
        // Restoring makes system calls of its own, so the original reason is saved first.
        const int code = errno;
        if (canRestore && writeAllAt(fd, old.constData(), old.size())) {
            const int ignored = ::ftruncate(fd, oldSize);
            (void)ignored;
        }
        return fail(code);
    }
    if (::fdatasync(fd) != 0)
        return fail(errno);
    m_pending.clear();
    // Some file systems report a failed write only at close, so its result counts as part of the
    // commit.
    if (::close(fd) != 0) {
        m_error = systemError(errno);
        return false;
    }
    return true;
}

bool replaceFile(const QString& path, QByteArrayView bytes, QString* error)
{
    FileReplacer file(path);
    // The first step to fail ends the chain, and the destructor then discards whatever was not
    // committed.
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
