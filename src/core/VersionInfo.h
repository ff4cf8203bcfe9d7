#pragma once
// The version information of an executable, read from the file on disk.
//
// The build writes it into an ELF section of its own, ".tickora.version":
// the magic entry "TickoraVersionInfo", then entries "path=value", each
// ending with a zero byte (see resources/versioninfo.cpp.in). A path names a
// value the way the string table of a version resource does:
// "\StringFileInfo\080904E4\FileVersion". The reader works on any file, so
// a file without the section, or one that is no executable, simply has none.
#include <QByteArray>
#include <QString>

// Name of the section that holds the information.
inline constexpr char kVersionInfoSection[] = ".tickora.version";

// Size of the file's version information in bytes; 0 when the file has none
// or cannot be read.
qint64 fileVersionInfoSize(const QString& fileName);

// Reads the file's version information into `data`; false when it has none
// or it cannot be read (data is then empty).
bool readFileVersionInfo(const QString& fileName, QByteArray& data);

// Looks up the value at `subBlock` in version information read by
// readFileVersionInfo. A run of backslashes counts as one separator and
// names compare without regard to case. Gives the value and its length in
// characters counting the terminating zero (so an empty value has length
// 1); false when there is no such value.
bool queryVersionValue(const QByteArray& data, const QString& subBlock, QString& value, int& length);
