#include "document/RecoveryFormat.h"

#include "core/Exceptions.h"
#include "storage/FileReplacer.h"
#include "storage/ReadableFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

// A caption as written: QString::fromUtf8 would drop a byte-order mark that
// begins it, which is a character of the caption like any other.
QString utf8Caption(QByteArrayView caption)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(caption);
}

const QByteArray kHeader = QByteArrayLiteral("#Tickora recovery 1 ");
// A file this large holds more than the largest document read, check lines and all.
constexpr qint64 kMaxRecoveryBytes = 2 * kMaxDocumentBytes;
// Written out in pieces of about this size.
constexpr qsizetype kChunk = 1 << 20;

// CRC-32 (the polynomial of zlib and PNG): every burst of up to 32 bits is
// caught, a single flipped bit always. Eight bytes a step, with a table
// for each of them: a million items are sealed in a few milliseconds.
using CrcTables = std::array<std::array<quint32, 256>, 8>;
constexpr CrcTables makeCrcTables()
{
    CrcTables t{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t n = 0; n < 256; ++n)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}
constexpr CrcTables kCrc = makeCrcTables();

quint32 crc32(const char* data, qsizetype size)
{
    quint32 c = 0xFFFFFFFFu;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    while (size >= 8) {
        const quint32 lo = c ^ (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        c = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^ kCrc[4][lo >> 24]
          ^ kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
        p += 8;
        size -= 8;
    }
    while (size-- > 0)
        c = kCrc[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// "#", the CRC in 8 small hex digits, CR LF.
void appendCheckLine(QByteArray& out, quint32 crc)
{
    char line[11];
    line[0] = '#';
    for (int i = 8; i >= 1; --i, crc >>= 4)
        line[i] = "0123456789abcdef"[crc & 0xF];
    line[9] = '\r';
    line[10] = '\n';
    out.append(line, sizeof line);
}

// Writes the caption at `out` in UTF-8 and returns where it ends; room for
// three bytes a character is there.
char* putCaption(char* out, QAnyStringView caption)
{
    return caption.visit([out](auto view) mutable {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) {
            const char16_t* p = view.utf16();
            const qsizetype n = view.size();
            qsizetype i = 0;
            while (i < n && p[i] < 0x80)
                *out++ = char(p[i++]);
            if (i < n) {
                const QByteArray rest = view.sliced(i).toUtf8();
                std::memcpy(out, rest.constData(), std::size_t(rest.size()));
                out += rest.size();
            }
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            for (const char ch : view) {
                const auto c = static_cast<unsigned char>(ch);
                if (c < 0x80) {
                    *out++ = char(c);
                } else {
                    *out++ = char(0xC0 | (c >> 6));
                    *out++ = char(0x80 | (c & 0x3F));
                }
            }
        } else if (!view.isEmpty()) {
            std::memcpy(out, view.data(), std::size_t(view.size()));
            out += view.size();
        }
        return out;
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
        throw file.errorString().isEmpty() ? cannotCreateFile(path)
                                           : cannotCreateFile(path, reasonInSentence(file.errorString()));
    QByteArray buffer;
    buffer.reserve(kChunk + 4096);
    // Written out only after a check line, so the stretch it seals is
    // always whole in the buffer.
    auto flush = [&] {
        if (!file.write(buffer))
            throw file.errorString().isEmpty() ? streamWriteError()
                                               : streamWriteError(path, reasonInSentence(file.errorString()));
        buffer.resize(0);
    };
    qsizetype blockFrom = 0;
    auto seal = [&] {
        appendCheckLine(buffer, crc32(buffer.constData() + blockFrom, buffer.size() - blockFrom));
        if (buffer.size() >= kChunk)
            flush();
        blockFrom = buffer.size();
    };
    const std::size_t count = items.captions.size();
    buffer.append(kHeader).append(QByteArray::number(qulonglong(count))).append("\r\n");
    int inBlock = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const CaptionStore::Text& caption = items.captions[i];
        const qsizetype used = buffer.size();
        buffer.resize(used + 3 * qsizetype(caption.size) + 3);
        char* end = buffer.data() + used;
        *end++ = items.checked[i] ? '1' : '0';
        end = putCaption(end, caption.view());
        *end++ = '\r';
        *end++ = '\n';
        buffer.resize(end - buffer.constData());
        if (++inBlock == kRecoveryBlockItems) {
            seal();
            inBlock = 0;
        }
    }
    // The last stretch is sealed too; an empty list has its header sealed.
    if (inBlock > 0 || count == 0)
        seal();
    flush();
    if (!file.commit())
        throw file.errorString().isEmpty() ? streamWriteError()
                                           : streamWriteError(path, reasonInSentence(file.errorString()));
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
    // Room for the items the header promises, as far as the file can hold them.
    if (declared > 0) {
        const auto expected = std::size_t(std::min(declared, bytes.size() / 3));
        contents.items.captions.reserve(expected);
        contents.items.checked.reserve(expected);
        contents.items.texts.expect(bytes.size());
    }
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
            if (blockSound && crc32(bytes.data() + blockFrom, lineFrom - blockFrom) == sealed) {
                for (const QByteArrayView item : block) {
                    const QByteArrayView caption = item.sliced(1, item.size() - 3);
                    // Most captions are ASCII, which is Latin-1 as it stands.
                    const bool ascii = std::all_of(caption.begin(), caption.end(),
                                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
                    contents.items.captions.push_back(
                        ascii ? contents.items.texts.add(QAnyStringView(QLatin1StringView(caption)))
                              : contents.items.texts.add(QStringView(utf8Caption(caption))));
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
    return QCoreApplication::translate("Recovery", "damaged: %1 of %2 items readable")
        .arg(qsizetype(contents.items.captions.size()))
        .arg(contents.total);
}
