#pragma once
// Files and processes for tests that read and write the disk.
#include "QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <string>

inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toPercentEncoding(" !#$&'()*+,-./:;=?@[]_~").toStdString() << '"';
}

// The file's bytes, or "<unreadable>".
QByteArray readBytes(const QString& path);
// Writes the bytes, making the file's folder first when it is missing (a
// failed write fails the test).
void writeBytes(const QString& path, const QByteArray& bytes);

// The messages of a log file's lines, the time stamp of the default pattern
// ("dd mmm yyyy hh:mm:ss ") cut off; none when there is no log.
QStringList logMessagesIn(const QString& logPath);

// Runs a program to its end; its standard output. A program that cannot
// start, crashes or exits with another code than 0 fails the test.
QString runProgram(const QString& program, const QStringList& arguments);

// Runs `body` in a child process and returns what it returned ("" for
// success, an exception of ours as "unexpected <class>: <message>"). With
// dropPrivileges the child runs as "nobody" when the tests run as root, so
// file permissions apply.
std::string inChild(const std::function<std::string()>& body, bool dropPrivileges = true);

// Runs `body` in a child process whose files cannot grow past `bytes`, as
// on a disk that is full: writes beyond it fail with EFBIG (SIGXFSZ ignored).
std::string onFullDisk(qint64 bytes, const std::function<std::string()>& body);

// Runs `body` in a child process with a small tmpfs of its own mounted at
// `folder` (which must exist); the mount is gone when the child ends, so the
// body checks what it wrote itself. Gives "skip: <why>" where mounting is
// not allowed.
std::string onTmpfs(const QString& folder, const std::function<std::string()>& body);
// Fills the file system holding `folder` up to its last byte.
void fillDisk(const QString& folder);

// Starts `body` in a child process and kills it (SIGKILL) after `delayUs`
// microseconds; true when the body had finished by then.
bool killedAfter(long delayUs, const std::function<void()>& body);

// How many times the existing file `name` in `folder` was replaced (renamed
// onto, or closed after writing in place) while `body` ran.
int countReplaces(const QString& folder, const QString& name, const std::function<void()>& body);
