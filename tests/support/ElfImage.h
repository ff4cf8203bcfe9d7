#pragma once
// Small ELF files made in memory, for the version information reader: a
// header, the sections' bytes, the section-name table and the section
// headers, in 32 or 64 bits and either byte order.
#include <QByteArray>
#include <QStringList>
#include <vector>

struct ElfSection {
    QByteArray name;
    QByteArray bytes;
    quint32 type = 1; // 1: bytes in the file; 8: none (like .bss)
};

QByteArray elfImage(const std::vector<ElfSection>& sections, bool is64 = true, bool littleEndian = true);

// The contents of a version section: the magic entry, then each entry
// ("path=value") with its terminating zero.
QByteArray versionSection(const QStringList& entries);

// A section as the build writes it for the given string table values
// (key=value) in the block "080904E4".
QByteArray versionSectionFor(const QStringList& keyValues, const QString& block = QStringLiteral("080904E4"));
