/*
 * Builds an ELF image by appending to one byte array and noting each part's offset on the way. The
 * file header is reserved first and completed last, because the place of the section headers is
 * known only once all contents are in. The version helpers produce bytes that can serve as the
 * contents of one such section.
 */
#include "ElfImage.h"

namespace {

// Writes integers in the chosen byte order and grows the array with zeros when needed. 0x0102 in
// two bytes becomes 02 01 in little endian, 01 02 in big endian.
struct Writer {
    QByteArray& out;
    bool little;
    void put(qsizetype at, quint64 value, int width)
    {
        if (out.size() < at + width)
            out.resize(at + width, '\0');
        for (int i = 0; i < width; ++i)
            out[at + (little ? i : width - 1 - i)] = char((value >> (8 * i)) & 0xff);
    }
};

} // namespace

QByteArray elfImage(const std::vector<ElfSection>& sections, bool is64, bool littleEndian)
{
    // Sizes of the file header and of one section header, fixed by the ELF format for each class.
    const int headerSize = is64 ? 64 : 52;
    const int entrySize = is64 ? 64 : 40;
    QByteArray out(headerSize, '\0');
    Writer w{out, littleEndian};
    out[0] = '\x7f';
    out[1] = 'E';
    out[2] = 'L';
    out[3] = 'F';
    out[4] = char(is64 ? 2 : 1);
    out[5] = char(littleEndian ? 1 : 2);
    out[6] = 1;
    w.put(16, 2, 2); // executable
    w.put(20, 1, 4);

    // Section 0 is the empty one; the names table comes last.
    QByteArray names(1, '\0');
    std::vector<quint64> nameAt, offsets;
    for (const ElfSection& s : sections) {
        // The offset is taken before the name is added. The first name lies at 1, as offset 0
        // holds the empty name.
        nameAt.push_back(quint64(names.size()));
        names += s.name + '\0';
        offsets.push_back(quint64(out.size()));
        // A type 8 section adds no bytes, but its header still states the size.
        if (s.type != 8)
            out += s.bytes;
    }
    const quint64 namesName = quint64(names.size());
    names += QByteArray(".shstrtab") + '\0';
    const quint64 namesAt = quint64(out.size());
    out += names;
    while (out.size() % 8)
        out += '\0';
    const quint64 shoff = quint64(out.size());
    // Two more than given: with two sections the count is 4 and the names table has index 3.
    const int count = int(sections.size()) + 2;
    out += QByteArray(qsizetype(count) * entrySize, '\0');
    // Fields not set here stay zero from the fill above.
    auto header = [&](int index, quint64 name, quint64 type, quint64 offset, quint64 size) {
        const qsizetype at = qsizetype(shoff) + qsizetype(index) * entrySize;
        w.put(at, name, 4);
        w.put(at + 4, type, 4);
        w.put(at + (is64 ? 0x18 : 0x10), offset, is64 ? 8 : 4);
        w.put(at + (is64 ? 0x20 : 0x14), size, is64 ? 8 : 4);
    };
    for (size_t i = 0; i < sections.size(); ++i)
        header(int(i) + 1, nameAt[i], sections[i].type, offsets[i], quint64(sections[i].bytes.size()));
    header(count - 1, namesName, 3, namesAt, quint64(names.size()));

    w.put(is64 ? 0x28 : 0x20, shoff, is64 ? 8 : 4);
    w.put(is64 ? 0x34 : 0x28, quint64(headerSize), 2);
    w.put(is64 ? 0x3a : 0x2e, quint64(entrySize), 2);
    w.put(is64 ? 0x3c : 0x30, quint64(count), 2);
    w.put(is64 ? 0x3e : 0x32, quint64(count - 1), 2);
    return out;
}

QByteArray versionSection(const QStringList& entries)
{
    QByteArray out("TickoraVersionInfo");
    out += '\0';
    for (const QString& e : entries)
        out += e.toUtf8() + '\0';
    return out;
}

QByteArray versionSectionFor(const QStringList& keyValues, const QString& block)
{
    QStringList entries;
    // A key "K=v" becomes "\StringFileInfo\080904E4\K=v" with the default block.
    for (const QString& kv : keyValues)
        entries << QStringLiteral("\\StringFileInfo\\") + block + QLatin1Char('\\') + kv;
    return versionSection(entries);
}
