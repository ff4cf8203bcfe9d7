/*
 * Opens a regular file for reading and turns failures into translated reasons. ReadableFile::open
 * checks type and size by name, opens the descriptor, checks both again on it and only then hands
 * it to the QFile. Reasons travel as strings, with an empty one meaning success, and after a
 * refusal the QFile is closed and the recorded size is 0.
 */
#include "storage/ReadableFile.h"

#include <QCoreApplication>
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
        return QCoreApplication::translate("ReadableFile", "is a folder");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("ReadableFile", "is a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("ReadableFile", "is a device, not a file");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("ReadableFile", "is a socket, not a file");
    return QCoreApplication::translate("ReadableFile", "is not a file");
}

} // namespace

QString fileErrorReason(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
        return QCoreApplication::translate("ReadableFile", "no such file");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("ReadableFile", "permission denied");
    case EISDIR:
        return QCoreApplication::translate("ReadableFile", "is a folder");
    case ENOTDIR:
        return QCoreApplication::translate("ReadableFile", "a part of its path is not a folder");
    case ENOSPC:
        return QCoreApplication::translate("ReadableFile", "no space left");
    case EROFS:
        return QCoreApplication::translate("ReadableFile", "the disk is read-only");
    case ELOOP:
        return QCoreApplication::translate("ReadableFile", "too many symbolic links");
    case ENAMETOOLONG:
        return QCoreApplication::translate("ReadableFile", "the name is too long");
    case EIO:
        return QCoreApplication::translate("ReadableFile", "input/output error");
    default:
        break;
    }
    // Other codes use the system's own text, with the first letter lowered to match the phrases
    // above.
    QString reason = QString::fromLocal8Bit(std::strerror(errorCode));
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return reason;
}

QString tooLargeReason(qint64 maxBytes)
{
    // The division rounds down, so a limit of 1,572,864 bytes is reported as 1 MB.
    constexpr qint64 kMB = 1024 * 1024;
    if (maxBytes >= kMB)
        return QCoreApplication::translate("ReadableFile", "larger than %1 MB").arg(maxBytes / kMB);
    return QCoreApplication::translate("ReadableFile", "larger than %1 bytes").arg(maxBytes);
}

QString ReadableFile::open(const QString& path, qint64 maxBytes)
{
    // State from an earlier open is dropped first, so a refusal never leaves the previous file
    // readable under the new path.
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
    // A signal can interrupt the call, hence the retry. O_NOCTTY keeps a terminal from becoming
    // the controlling one, and O_CLOEXEC keeps the descriptor out of programs started later.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fileErrorReason(errno);
    struct stat opened {};
    QString why;
    // This result describes the file actually held, whatever the name points to by now, and it
    // supplies the size reported to callers.
    if (::fstat(fd, &opened) != 0)
        why = fileErrorReason(errno);
    else if (why = notAFile(opened.st_mode); why.isEmpty() && maxBytes >= 0 && qint64(opened.st_size) > maxBytes)
        why = tooLargeReason(maxBytes);
    if (why.isEmpty()) {
        // Reads of a regular file never wait anyway; the flag goes so nothing is surprised by it.
        const int flags = ::fcntl(fd, F_GETFL);
        // F_GETFL gives -1 on failure, which must not be passed on as a set of flags.
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        // Once this succeeds, AutoCloseHandle makes m_file the owner of the descriptor.
        if (!m_file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
            why = m_file.errorString();
    }
    if (!why.isEmpty()) {
        // With m_file not open, the descriptor still belongs to this function and would leak
        // unless closed here.
        if (!m_file.isOpen())
            ::close(fd);
        return why;
    }
    m_size = qint64(opened.st_size);
    return {};
}
