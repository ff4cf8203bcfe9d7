#include "document/RecoveryFormat.h"

#include "core/Exceptions.h"
#include "storage/FileReplacer.h"
#include "storage/ReadableFile.h"

#include <QByteArray>
#include <algorithm>
#include <array>

namespace {

const QByteArray kHeader = QByteArrayLiteral("#Tickora recovery 1 ");
// A file this large holds more than the largest document read, check lines and all.
constexpr qint64 kMaxRecoveryBytes = 2 * kMaxDocumentBytes;
// Written out in pieces of about this size.
constexpr qsizetype kChunk = 1 << 20;

// CRC-32 (the polynomial of zlib and PNG): every burst of up to 32 bits is
// caught, a single flipped bit always.
constexpr std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<quint32, 256> kCrcTable = makeCrcTable();

class Crc32 {
public:
    void add(const char* data, qsizetype size)
    {
        quint32 c = m_crc;
        for (qsizetype i = 0; i < size; ++i)
            c = kCrcTable[(c ^ quint8(data[i])) & 0xFF] ^ (c >> 8);
        m_crc = c;
    }
    quint32 value() const { return m_crc ^ 0xFFFFFFFFu; }
    void reset() { m_crc = 0xFFFFFFFFu; }

private:
    quint32 m_crc = 0xFFFFFFFFu;
};

QByteArray checkLine(quint32 crc) { return '#' + QByteArray::number(crc, 16).rightJustified(8, '0') + "\r\n"; }

// Appends the caption to `out` in UTF-8.
void appendCaption(QByteArray& out, QAnyStringView caption)
{
    caption.visit([&out](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) {
            const char16_t* p = view.utf16();
            qsizetype i = 0;
            while (i < view.size() && p[i] < 0x80)
                out.append(char(p[i++]));
            if (i < view.size())
                out.append(view.sliced(i).toUtf8());
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            for (const char ch : view) {
                const auto c = static_cast<unsigned char>(ch);
                if (c < 0x80) {
                    out.append(char(c));
                } else {
                    out.append(char(0xC0 | (c >> 6)));
                    out.append(char(0x80 | (c & 0x3F)));
                }
            }
        } else {
            out.append(view.data(), view.size());
        }
    });
}

bool isCheckLine(QByteArrayView line, quint32* crc)
{
    // "#" and 8 hex digits, CR LF. Only the small letters are ours: a
    // letter's case is one bit, and a flipped one would still parse.
    if (line.size() != 11 || line[0] != '#' || !line.endsWith("\r\n"))
        return false;
    for (qsizetype i = 1; i < 9; ++i)
        if (!((line[i] >= '0' && line[i] <= '9') || (line[i] >= 'a' && line[i] <= 'f')))
            return false;
    bool ok = false;
    *crc = QByteArrayView(line.data() + 1, 8).toUInt(&ok, 16);
    return ok;
}

// The item count of a header line; -1 when the line is not one.
qsizetype headerCount(QByteArrayView line)
{
    if (!line.startsWith(kHeader) || !line.endsWith("\r\n"))
        return -1;
    const QByteArrayView digits = line.sliced(kHeader.size(), line.size() - kHeader.size() - 2);
    if (digits.isEmpty() || digits.size() > 12)
        return -1;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return -1;
    return qsizetype(digits.toLongLong());
}

} // namespace

void writeRecoveryFile(const QString& path, const DocumentTexts& items)
{
    FileReplacer file(path, FileReplacer::Links::Refuse);
    if (!file.open())
        throw withReason(cannotCreateFile(path), file.errorString());
    auto flush = [&](QByteArray& buffer) {
        if (!file.write(buffer))
            throw withReason(streamWriteError(), path + QStringLiteral(": ") + file.errorString());
        buffer.resize(0);
    };
    const std::size_t count = items.captions.size();
    QByteArray buffer;
    buffer.reserve(kChunk + 4096);
    Crc32 crc;
    buffer.append(kHeader).append(QByteArray::number(qulonglong(count))).append("\r\n");
    crc.add(buffer.constData(), buffer.size());
    int inBlock = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const qsizetype start = buffer.size();
        buffer.append(items.checked[i] ? '1' : '0');
        appendCaption(buffer, items.captions[i].view());
        buffer.append("\r\n");
        crc.add(buffer.constData() + start, buffer.size() - start);
        if (++inBlock == kRecoveryBlockItems) {
            buffer.append(checkLine(crc.value()));
            crc.reset();
            inBlock = 0;
        }
        if (buffer.size() >= kChunk)
            flush(buffer);
    }
    // The last stretch is sealed too; an empty list has its header sealed.
    if (inBlock > 0 || count == 0)
        buffer.append(checkLine(crc.value()));
    flush(buffer);
    if (!file.commit())
        throw withReason(streamWriteError(), path + QStringLiteral(": ") + file.errorString());
}

RecoveryContents parseRecoveryFile(QByteArrayView bytes)
{
    RecoveryContents contents;
    qsizetype pos = 0;
    // The next line, its line end included; a piece without one was cut short.
    auto nextLine = [&]() -> QByteArrayView {
        const qsizetype end = bytes.indexOf('\n', pos);
        const QByteArrayView line = bytes.sliced(pos, (end < 0 ? bytes.size() : end + 1) - pos);
        pos += line.size();
        return line;
    };
    const qsizetype declared = headerCount(nextLine());
    qsizetype seen = 0;      // item lines found, sealed or not
    qsizetype blockFrom = 0; // where the stretch sealed by the next check line starts
    bool blockSound = declared >= 0;
    std::vector<QByteArrayView> block;
    bool damaged = declared < 0;
    while (pos < bytes.size()) {
        const qsizetype lineFrom = pos;
        const QByteArrayView line = nextLine();
        if (!line.endsWith("\r\n")) {
            damaged = true; // cut short, or a line end altered
            if (!line.endsWith('\n'))
                break;
            blockSound = false;
            continue;
        }
        quint32 sealed = 0;
        if (isCheckLine(line, &sealed)) {
            Crc32 crc;
            crc.add(bytes.data() + blockFrom, lineFrom - blockFrom);
            if (blockSound && crc.value() == sealed) {
                for (const QByteArrayView item : block) {
                    const QString caption = QString::fromUtf8(item.sliced(1, item.size() - 3));
                    contents.items.captions.push_back(contents.items.texts.add(QStringView(caption)));
                    contents.items.checked.push_back(item[0] == '1');
                }
            } else {
                damaged = true;
            }
            block.clear();
            blockFrom = pos;
            blockSound = true;
        } else if (line[0] == '0' || line[0] == '1') {
            block.push_back(line);
            ++seen;
        } else {
            damaged = true; // no line of ours
            blockSound = false;
        }
    }
    const auto readable = qsizetype(contents.items.captions.size());
    if (!block.empty() || readable != declared)
        damaged = true;
    contents.total = std::max(declared, seen);
    contents.damaged = damaged;
    return contents;
}

RecoveryContents readRecoveryFile(const QString& path)
{
    ReadableFile file;
    if (const QString why = file.open(path, kMaxRecoveryBytes); !why.isEmpty())
        throw cannotOpenFile(path, why);
    char first = 0;
    if (!file.device().peek(&first, 1)) {
        // The writer never leaves a file empty: this one was cut short
        // before its header, or holds nothing of a list.
        RecoveryContents contents;
        contents.damaged = true;
        return contents;
    }
    if (first == '0' || first == '1') {
        // Written before recovery files had a header (every line starts
        // with its flag): read as it always was. Anything else is read as
        // this format, so a header whose first byte was altered is damage.
        file.device().close();
        RecoveryContents contents;
        contents.items = readDocumentTexts(path);
        contents.total = qsizetype(contents.items.captions.size());
        return contents;
    }
    const QByteArray bytes = file.device().readAll();
    if (file.device().error() != QFileDevice::NoError)
        throw cannotOpenFile(path, file.device().errorString());
    return parseRecoveryFile(bytes);
}

QString recoveryDamage(const RecoveryContents& contents)
{
    return QStringLiteral("damaged: %1 of %2 items readable")
        .arg(qsizetype(contents.items.captions.size()))
        .arg(contents.total);
}
