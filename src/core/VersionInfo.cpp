/*
 * Reads version entries out of an ELF file and looks up single values in them. findSection walks
 * the section table to the named section, readInfo loads its bytes and checks the magic entry, and
 * the two public readers hand out the size or the bytes. queryVersionValue then works on those
 * bytes alone, with no file. Offsets and sizes from the file are checked against its length before
 * use, so a damaged file ends in false.
 */
#include "core/VersionInfo.h"

#include <QFile>

#include <cstring>

namespace {

constexpr char kMagic[] = "TickoraVersionInfo";
// Far more than any real version information: a damaged size must not
// make us allocate the file's worth of memory.
constexpr qint64 kMaxInfoSize = 1 << 20;

// Reads `size` bytes at `offset`; false when the file is shorter.
bool readAt(QFile& f, qint64 offset, qint64 size, QByteArray& out)
{
    // The size is compared with what is left after the offset; adding offset and size instead
    // could overflow for values taken from a damaged file.
    if (offset < 0 || size < 0 || offset > f.size() || size > f.size() - offset || !f.seek(offset))
        return false;
    out = f.read(size);
    return out.size() == size;
}

// Reads unsigned numbers in the file's byte order. It keeps a reference and checks no bounds: the
// array must outlive it and hold at + width bytes.
struct Reader {
    const QByteArray& b;
    bool little;
    quint64 get(qint64 at, int width) const
    {
        quint64 v = 0;
        for (int i = 0; i < width; ++i) {
            // i counts from the least significant byte. The bytes 34 12 read as little-endian and
            // 12 34 read as big-endian both give 0x1234.
            const quint64 byte = quint8(b[at + (little ? i : width - 1 - i)]);
            v |= byte << (8 * i);
        }
        return v;
    }
};

// Offset and size of the version section in the ELF file, or false.
bool findSection(QFile& f, qint64& offset, qint64& size)
{
    QByteArray header;
    // A 32-bit header has 52 bytes and a 64-bit one 64, so a 32-bit file shorter than 64 bytes
    // still gets its second try.
    if (!readAt(f, 0, 64, header) && !readAt(f, 0, 52, header))
        return false;
    if (!header.startsWith("\x7f"
                           "ELF"))
        return false;
    const int elfClass = quint8(header[4]); // 1: 32-bit, 2: 64-bit
    const int data = quint8(header[5]);     // 1: little-endian, 2: big-endian
    if ((elfClass != 1 && elfClass != 2) || (data != 1 && data != 2))
        return false;
    const bool is64 = elfClass == 2;
    // Guards the fixed offsets below: a header that came from the 52-byte read is too short for
    // the 64-bit fields.
    if (header.size() < (is64 ? 64 : 52))
        return false;
    const Reader h{header, data == 1};
    const quint64 shoff = is64 ? h.get(0x28, 8) : h.get(0x20, 4);
    const quint64 shentsize = h.get(is64 ? 0x3a : 0x2e, 2);
    quint64 shnum = h.get(is64 ? 0x3c : 0x30, 2);
    quint64 shstrndx = h.get(is64 ? 0x3e : 0x32, 2);
    const quint64 minEntry = is64 ? 64 : 40;
    // The lower limit on the entry size also keeps the division in the lambda below from dividing
    // by zero.
    if (shoff == 0 || shentsize < minEntry || shoff > quint64(f.size()))
        return false;

    QByteArray entry;
    auto section = [&](quint64 index, quint64& name, quint64& type, quint64& off, quint64& sz, quint64& link) {
        // Dividing bounds the index without overflow: once this passes, shoff + index * shentsize
        // is at most the file's size. An entry cut off by the end of the file is then refused by
        // readAt.
        if (index > (quint64(f.size()) - shoff) / shentsize)
            return false;
        // Entries lie shentsize apart, but only the standard part of each is read; a file may use
        // larger entries.
        if (!readAt(f, qint64(shoff + index * shentsize), qint64(minEntry), entry))
            return false;
        const Reader s{entry, data == 1};
        name = s.get(0, 4);
        type = s.get(4, 4);
        off = is64 ? s.get(0x18, 8) : s.get(0x10, 4);
        sz = is64 ? s.get(0x20, 8) : s.get(0x14, 4);
        link = is64 ? s.get(0x28, 4) : s.get(0x18, 4);
        return true;
    };
    quint64 name, type, off, sz, link;
    // Many sections: the real count and name-table index sit in section 0.
    if (shnum == 0 || shstrndx == 0xffff) {
        if (!section(0, name, type, off, sz, link))
            return false;
        if (shnum == 0)
            shnum = sz;
        if (shstrndx == 0xffff)
            shstrndx = link;
    }
    // This has to follow the lookup in section 0, as only then are both numbers the real ones.
    if (shstrndx >= shnum || !section(shstrndx, name, type, off, sz, link))
        return false;
    QByteArray names;
    // The name table may take up to 16 MiB. An offset too large for qint64 turns negative in the
    // cast, and readAt refuses it.
    if (sz > quint64(kMaxInfoSize) * 16 || !readAt(f, qint64(off), qint64(sz), names))
        return false;

    constexpr quint64 kNoBits = 8; // SHT_NOBITS: the section has no bytes in the file
    // Section 0 is reserved and has no name. A count far too large does no harm, since section()
    // fails at the first index past the end of the file.
    for (quint64 i = 1; i < shnum; ++i) {
        if (!section(i, name, type, off, sz, link))
            return false;
        if (name >= quint64(names.size()))
            continue;
        const qsizetype nameEnd = names.indexOf('\0', qsizetype(name));
        // A name without a closing zero inside the table is passed over like a name that differs.
        if (nameEnd < 0 || names.mid(qsizetype(name), nameEnd - qsizetype(name)) != kVersionInfoSection)
            continue;
        // The first section of the right name decides: if it is unusable, the search ends and no
        // later one is tried.
        if (type == kNoBits || sz > quint64(kMaxInfoSize) || off > quint64(f.size()) || sz > quint64(f.size()) - off)
            return false;
        offset = qint64(off);
        size = qint64(sz);
        return true;
    }
    return false;
}

// The section's bytes, when they hold version information.
bool readInfo(const QString& fileName, QByteArray* data, qint64* infoSize)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    qint64 offset = 0, size = 0;
    // sizeof kMagic is 19, the 18 letters and the closing zero. The comparison below includes that
    // zero, so a longer word that merely begins with the magic does not match.
    if (!findSection(f, offset, size) || size < qint64(sizeof kMagic))
        return false;
    QByteArray bytes;
    if (!readAt(f, offset, size, bytes) || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return false;
    if (infoSize)
        *infoSize = size;
    if (data)
        *data = bytes;
    return true;
}

// Path with every run of backslashes made one and no trailing backslash.
QString normalized(const QString& path)
{
    QString out;
    out.reserve(path.size() + 1);
    for (QChar c : path) {
        // With `out` still empty a separator is dropped too, so "\A\\B\" becomes "A\B" once the
        // last one is chopped off below.
        if (c == QLatin1Char('\\') && (out.isEmpty() || out.back() == QLatin1Char('\\')))
            continue;
        out += c;
    }
    if (out.endsWith(QLatin1Char('\\')))
        out.chop(1);
    return out;
}

} // namespace

qint64 fileVersionInfoSize(const QString& fileName)
{
    qint64 size = 0;
    // 0 cannot be mistaken for a real size, as readInfo accepts nothing shorter than the magic
    // entry.
    return readInfo(fileName, nullptr, &size) ? size : 0;
}

bool readFileVersionInfo(const QString& fileName, QByteArray& data)
{
    data.clear();
    return readInfo(fileName, &data, nullptr);
}

bool queryVersionValue(const QByteArray& data, const QString& subBlock, QString& value, int& length)
{
    // The caller may pass any bytes, so the magic is checked again here; the entries start right
    // behind its zero. On false, `value` and `length` stay as they were.
    if (!data.startsWith(QByteArray(kMagic, sizeof kMagic)))
        return false;
    // The leading separator is implied: paths are stored without it.
    const QString wanted = normalized(subBlock);
    const QString key = wanted.startsWith(QLatin1Char('\\')) ? wanted.mid(1) : wanted;
    if (key.isEmpty())
        return false;
    qsizetype at = sizeof kMagic;
    while (at < data.size()) {
        qsizetype end = data.indexOf('\0', at);
        if (end < 0)
            end = data.size(); // a last entry without its zero
        if (end == at)
            break; // padding after the last entry
        const QByteArray entry = data.mid(at, end - at);
        at = end + 1;
        // The first '=' splits the entry, so a value may contain more of them: "A\B=x=y" has the
        // path "A\B" and the value "x=y". An entry without one is skipped.
        const qsizetype eq = entry.indexOf('=');
        if (eq < 0)
            continue;
        QString path = normalized(QString::fromUtf8(entry.left(eq)));
        if (path.startsWith(QLatin1Char('\\')))
            path.remove(0, 1);
        // Of several entries with the same path the first wins.
        if (path.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        value = QString::fromUtf8(entry.mid(eq + 1));
        // Counts UTF-16 units, not the UTF-8 bytes of the entry: "2.0" gives 4.
        length = int(value.size()) + 1;
        return true;
    }
    return false;
}
