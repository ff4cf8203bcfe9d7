#include "storage/FileReplacer.h"

#include "storage/FileSystemCalls.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

const FileSystemCalls kRealCalls = {
    ::write, ::pwrite, ::fsync, ::posix_fallocate, ::ftruncate, ::rename,
};

FileSystemCalls g_calls = kRealCalls;

bool writeAllAt(int fd, const char* p, qsizetype size)
{
    off_t at = 0;
    while (size > 0) {
        const ssize_t n = g_calls.pwrite(fd, p, size_t(size), at);
        if (n < 0 && errno == EINTR)
            continue;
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

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Six letters and digits with at least one of each kind (see isTemporaryName()).
QByteArray temporarySuffix()
{
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray suffix(7, '.');
    for (;;) {
        bool digit = false, capital = false, small = false;
        for (int i = 1; i < 7; ++i) {
            const char c = kAlphabet[QRandomGenerator::global()->bounded(62)];
            suffix[i] = c;
            digit |= c >= '0' && c <= '9';
            capital |= c >= 'A' && c <= 'Z';
            small |= c >= 'a' && c <= 'z';
        }
        if (digit && capital && small)
            return suffix;
    }
}

// An attribute this user may not set (a security label, a trusted one) is
// one the kernel keeps to itself; missing it is not a failed save.
bool attributeRefused(int code) { return code == EPERM || code == EACCES || code == ENOTSUP; }

QByteArrayList attributeNames(const QByteArray& path)
{
    QByteArrayList names;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::llistxattr(path.constData(), nullptr, 0);
        if (size <= 0)
            return names;
        QByteArray list(size, Qt::Uninitialized);
        const ssize_t got = ::llistxattr(path.constData(), list.data(), size_t(size));
        if (got < 0 && errno == ERANGE)
            continue; // one was added meanwhile
        if (got <= 0)
            return names;
        list.truncate(got);
        for (const QByteArray& name : list.split('\0'))
            if (!name.isEmpty())
                names << name;
        return names;
    }
    return names;
}

constexpr char kAclAccess[] = "system.posix_acl_access";

} // namespace

FileSystemCalls& fileSystemCalls() { return g_calls; }

const FileSystemCalls& realFileSystemCalls() { return kRealCalls; }

bool FileReplacer::isTemporaryName(QStringView fileName, QStringView name)
{
    if (name.size() != fileName.size() + 7 || !name.startsWith(fileName) || name[fileName.size()] != u'.')
        return false;
    bool digit = false, capital = false, small = false;
    for (const QChar c : name.last(6)) {
        if (!isAsciiLetterOrDigit(c))
            return false;
        digit |= c.isDigit();
        capital |= c.isUpper();
        small |= c.isLower();
    }
    return digit && capital && small;
}

FileReplacer::FileReplacer(const QString& path, Links links) : m_path(path), m_links(links) {}

FileReplacer::~FileReplacer() { cancel(); }

bool FileReplacer::fail(int code) { return failWith(systemError(code)); }

bool FileReplacer::failWith(const QString& reason)
{
    m_error = reason;
    cancel();
    return false;
}

// Finds the file that is replaced and what it is now.
bool FileReplacer::resolve()
{
    QString target = QFileInfo(m_path).absoluteFilePath();
    struct stat st {};
    if (::lstat(QFile::encodeName(target).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (m_links == Links::Refuse)
            return failWith(
                QCoreApplication::translate("FileReplacer", "%1 is a symbolic link; it was left as it is").arg(m_path));
        // A link to a file that is not there yet names the file to create.
        const QString canonical = QFileInfo(target).canonicalFilePath();
        if (!canonical.isEmpty()) {
            target = canonical;
        } else {
            for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
                target = QFileInfo(target).symLinkTarget();
        }
    }
    m_target = QFile::encodeName(target);
    m_folder = QFile::encodeName(QFileInfo(target).absolutePath());
    if (::stat(m_target.constData(), &st) != 0) {
        if (errno != ENOENT)
            return fail(errno);
        m_exists = false;
        return true;
    }
    if (S_ISDIR(st.st_mode))
        return fail(EISDIR);
    m_exists = true;
    m_mode = st.st_mode;
    m_uid = st.st_uid;
    m_gid = st.st_gid;
    // More than one name on a document: a rename would part them. A file of
    // our own has one name; another one was made by someone else, and
    // writing in place would write their file.
    m_inPlace = st.st_nlink > 1 && m_links == Links::Follow;
    return true;
}

bool FileReplacer::open()
{
    m_error.clear();
    cancel();
    m_inPlace = false;
    if (!resolve())
        return false;
    if (m_exists && ::access(m_target.constData(), W_OK) != 0)
        return fail(errno);
    const bool folderWritable = ::access(m_folder.constData(), W_OK | X_OK) == 0;
    if (!folderWritable && !m_exists)
        return fail(errno);
    if (folderWritable)
        removeStaleTemporaries();
    if (!folderWritable || m_inPlace) {
        m_inPlace = true;
        m_open = true;
        return true;
    }
    if (!createTemporary())
        return false;
    m_open = true;
    return true;
}

bool FileReplacer::createTemporary()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = m_target + temporarySuffix();
        // Private until it takes the old file's mode; a new file gets the
        // mode (and a default ACL) the folder gives.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              m_exists ? 0600 : 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fail(errno);
        // Held while this save runs, so the clean-up of another save leaves it alone.
        ::flock(fd, LOCK_EX | LOCK_NB);
        m_fd = fd;
        m_temp = name;
        return true;
    }
    return fail(EEXIST);
}

// A save that was cut short (a crash, a power cut) leaves its temporary
// file; the next save of the same document takes it away. Only regular
// files of this user with one name, that no running save holds, go.
void FileReplacer::removeStaleTemporaries() const
{
    const QString fileName = QFileInfo(QFile::decodeName(m_target)).fileName();
    DIR* dir = ::opendir(m_folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        if (!isTemporaryName(fileName, QFile::decodeName(entry->d_name)))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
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
        const ssize_t n = g_calls.write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        p += n;
        left -= n;
    }
    return true;
}

// The new file carries on what the old one was besides its bytes.
bool FileReplacer::keepAttributes()
{
    // The owner first: a change of owner clears the set-id bits the mode puts back.
    if (m_uid != ::geteuid() || m_gid != ::getegid()) {
        // Another owner is for root alone; the group is kept where the user belongs to it.
        if (::fchown(m_fd, m_uid, m_gid) != 0) {
            const int ignored = ::fchown(m_fd, uid_t(-1), m_gid);
            (void)ignored;
        }
    }
    const QByteArrayList names = attributeNames(m_target);
    QByteArray value;
    for (const QByteArray& name : names) {
        const ssize_t size = ::lgetxattr(m_target.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            continue;
        value.resize(size);
        const ssize_t got = ::lgetxattr(m_target.constData(), name.constData(), value.data(), size_t(size));
        if (got < 0)
            continue;
        if (::fsetxattr(m_fd, name.constData(), value.constData(), size_t(got), 0) != 0 && !attributeRefused(errno))
            return fail(errno);
    }
    // An ACL the folder gave the new file is not the old file's.
    if (!names.contains(QByteArray(kAclAccess)))
        ::fremovexattr(m_fd, kAclAccess);
    // Last, so the group bits and the ACL's mask agree as they did (the mode's
    // group bits are the mask).
    if (::fchmod(m_fd, m_mode & 07777) != 0)
        return fail(errno);
    return true;
}

bool FileReplacer::commit()
{
    if (!m_open)
        return false;
    m_open = false;
    if (m_inPlace)
        return rewriteInPlace();
    if (m_exists && !keepAttributes())
        return false;
    // The data and the inode must be on the disk before the name points at
    // them; the result is checked, a failed sync fails the save.
    if (g_calls.fsync(m_fd) != 0)
        return fail(errno);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        return fail(errno);
    if (g_calls.rename(m_temp.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temp.clear();
    // The rename is a change of the folder, and only a sync of the folder
    // puts it on the disk; until then a power cut gives back the old file
    // (or, for a first save, no file at all).
    const int folder = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        // A folder that may be written but not read cannot be synced by this user.
        if (errno == EACCES)
            return true;
        return fail(errno);
    }
    const int synced = g_calls.fsync(folder);
    const int code = errno;
    ::close(folder);
    // Some file systems cannot sync a folder at all (EINVAL).
    if (synced != 0 && code != EINVAL)
        return fail(code);
    return true;
}

void FileReplacer::closeTemporary()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temp.isEmpty())
        ::unlink(std::exchange(m_temp, QByteArray()).constData());
}

void FileReplacer::cancel()
{
    closeTemporary();
    m_open = false;
    m_pending.clear();
}

bool FileReplacer::rewriteInPlace()
{
    const int noFollow = m_links == Links::Refuse ? O_NOFOLLOW : 0;
    // Read access lets a failed overwrite put the old bytes back.
    int fd = ::open(m_target.constData(), O_RDWR | O_CLOEXEC | noFollow);
    bool canRestore = fd >= 0;
    if (fd < 0)
        fd = ::open(m_target.constData(), O_WRONLY | O_CLOEXEC | noFollow);
    if (fd < 0)
        return fail(errno);
    auto failed = [&](int code) {
        ::close(fd);
        return fail(code);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failed(errno);
    const off_t oldSize = st.st_size;
    const off_t newSize = off_t(m_pending.size());
    QByteArray old;
    if (canRestore)
        canRestore = readAllAt(fd, old, qsizetype(oldSize));

    // Reserve the room first: on a full disk this fails while the old content is untouched.
    if (newSize > oldSize) {
        const int rc = g_calls.fallocate(fd, 0, newSize);
        if (rc != 0) {
            const int ignored = g_calls.ftruncate(fd, oldSize);
            (void)ignored;
            return failed(rc);
        }
    }
    if (!writeAllAt(fd, m_pending.constData(), m_pending.size()) || g_calls.ftruncate(fd, newSize) != 0
        || g_calls.fsync(fd) != 0) {
        const int code = errno;
        // What the disk holds now is unknown: the old bytes go back, and are synced in their turn.
        if (canRestore && writeAllAt(fd, old.constData(), old.size()) && g_calls.ftruncate(fd, oldSize) == 0) {
            const int ignored = g_calls.fsync(fd);
            (void)ignored;
        }
        return failed(code);
    }
    m_pending.clear();
    if (::close(fd) != 0)
        return fail(errno);
    return true;
}

bool replaceFile(const QString& path, QByteArrayView bytes, QString* error, FileReplacer::Links links)
{
    FileReplacer file(path, links);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
