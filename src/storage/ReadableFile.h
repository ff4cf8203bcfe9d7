#pragma once
// A file opened for reading only when it is what a reader can take: a
// regular file of a size the reader can hold. Anything else is refused with
// the reason, in words a user reads in an error message ("is a folder",
// "permission denied"), before a byte is read.
//
// A named pipe would block open() until a writer comes, and a device such as
// /dev/zero never ends: the name is looked at first, opened without waiting
// (O_NONBLOCK), and the file that was opened is looked at again, so a name
// swapped for a pipe between the two looks is still refused.
#include <QFile>
#include <QString>

class ReadableFile {
public:
    ReadableFile() = default;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Opens `path`; "" when it is open, else why it is not. A file larger
    // than `maxBytes` is refused (negative: no limit).
    QString open(const QString& path, qint64 maxBytes = -1);

    QFile& device() { return m_file; }
    const QString& path() const { return m_path; }
    // The size the open file had when it was opened.
    qint64 size() const { return m_size; }

private:
    QFile m_file;
    QString m_path;
    qint64 m_size = 0;
};

// The reason for a failed system call on a file, from its errno, in the
// words of refusals above.
QString fileErrorReason(int errorCode);
// The reason for a size above `maxBytes`.
QString tooLargeReason(qint64 maxBytes);
