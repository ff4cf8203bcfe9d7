#include "storage/ReadableFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a file that is not a regular file is, or "" for a regular file.
QString notAFile(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("is a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("is a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("is a socket, not a file");
    return QStringLiteral("is not a file");
}

} // namespace

QString fileErrorReason(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
        return QStringLiteral("no such file");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EISDIR:
        return QStringLiteral("is a folder");
    case ENOTDIR:
        return QStringLiteral("a part of its path is not a folder");
    case ENOSPC:
        return QStringLiteral("no space left");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case ELOOP:
        return QStringLiteral("too many symbolic links");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case EIO:
        return QStringLiteral("input/output error");
    default:
        break;
    }
    QString reason = QString::fromLocal8Bit(std::strerror(errorCode));
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return reason;
}

QString tooLargeReason(qint64 maxBytes)
{
    constexpr qint64 kMB = 1024 * 1024;
    if (maxBytes >= kMB)
        return QStringLiteral("larger than %1 MB").arg(maxBytes / kMB);
    return QStringLiteral("larger than %1 bytes").arg(maxBytes);
}

QString ReadableFile::open(const QString& path, qint64 maxBytes)
{
    m_file.close();
    m_path = path;
    m_size = 0;
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0)
        return fileErrorReason(errno);
    if (const QString why = notAFile(before.st_mode); !why.isEmpty())
        return why;
    if (maxBytes >= 0 && qint64(before.st_size) > maxBytes)
        return tooLargeReason(maxBytes);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fileErrorReason(errno);
    struct stat opened {};
    QString why;
    if (::fstat(fd, &opened) != 0)
        why = fileErrorReason(errno);
    else if (why = notAFile(opened.st_mode); why.isEmpty() && maxBytes >= 0 && qint64(opened.st_size) > maxBytes)
        why = tooLargeReason(maxBytes);
    if (why.isEmpty()) {
        // Reads of a regular file never wait anyway; the flag goes so nothing is surprised by it.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        if (!m_file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
            why = m_file.errorString();
    }
    if (!why.isEmpty()) {
        if (!m_file.isOpen())
            ::close(fd);
        return why;
    }
    m_size = qint64(opened.st_size);
    return {};
}
