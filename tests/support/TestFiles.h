#pragma once
// Files and processes for tests that read and write the disk.
#include "QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <ostream>
#include <string>

inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toPercentEncoding(" !#$&'()*+,-./:;=?@[]_~").toStdString() << '"';
}

// The file's bytes, or "<unreadable>".
QByteArray readBytes(const QString& path);
// Writes the bytes (a failed write fails the test).
void writeBytes(const QString& path, const QByteArray& bytes);

// Runs `body` in a child process and returns what it returned ("" for
// success, an exception of ours as "unexpected <class>: <message>"). With
// dropPrivileges the child runs as "nobody" when the tests run as root, so
// file permissions apply.
std::string inChild(const std::function<std::string()>& body, bool dropPrivileges = true);
