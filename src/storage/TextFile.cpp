#include "storage/TextFile.h"

#include "core/Exceptions.h"
#include "storage/ReadableFile.h"
#include "storage/TextBytes.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#include <utility>

namespace {

enum class Encoding {
    Bytes, // each line UTF-8 when it is valid UTF-8, else Windows-1252
    Utf16LE,
    Utf16BE,
};

// The encoding a file's first bytes announce, and how many bytes announce it.
std::pair<Encoding, qsizetype> announcedEncoding(QByteArrayView start)
{
    if (start.startsWith("\xFF\xFE"))
        return {Encoding::Utf16LE, 2};
    if (start.startsWith("\xFE\xFF"))
        return {Encoding::Utf16BE, 2};
    if (start.startsWith("\xEF\xBB\xBF"))
        return {Encoding::Bytes, 3};
    return {Encoding::Bytes, 0};
}

// One line of a byte-encoded file: UTF-8 where the line is valid UTF-8, else
// Windows-1252, where every byte is a character. A line of each kind can
// stand in the same file: one accented letter typed in another editor does
// not turn the file's other lines into mojibake.
QString decodeLine(QByteArrayView line)
{
    if (!isValidUtf8(line))
        return decodeCp1252(line);
    // QString::fromUtf8 drops a leading BOM; inside the file each one is a
    // character, two at the start of a line included.
    if (line.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringConverter::Utf8,
                            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        return utf8.decode(line);
    }
    return QString::fromUtf8(line);
}

QString notUtf16Reason()
{
    return QCoreApplication::translate("TextFile", "not the UTF-16 text its byte-order mark announces");
}

// Reads a file in chunks through one reused buffer and splits it into
// decoded lines, handed over one by one, without ever holding the whole file
// in memory. CR and LF are single bytes in UTF-8 and in Windows-1252 and
// never part of a multi-byte UTF-8 character, so lines are found in the
// bytes before they are decoded.
// Whether every byte is ASCII, which UTF-8 and Windows-1252 both read as
// Latin-1 reads it: such a line needs no decoding.
bool isAscii(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    quint64 any = 0;
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        any |= word;
    }
    for (; p != end; ++p)
        any |= quint64(uchar(*p));
    return (any & 0x8080808080808080u) == 0;
}

class LineReader {
public:
    LineReader(QIODevice& file, QString name, qsizetype chunk)
        : m_file(file), m_name(std::move(name)), m_chunk(qMax<qsizetype>(chunk, 4))
    {
    }

    void readInto(const LineSink& lines)
    {
        m_lines = &lines;
        read();
    }
    void readInto(const TextSink& texts)
    {
        m_texts = &texts;
        read();
    }

private:
    void read()
    {
        // A small file needs no piece of full size.
        const qint64 size = m_file.isSequential() ? -1 : m_file.size() - m_file.pos();
        m_buffer.resize(size >= 0 && size + 1 < m_chunk ? qMax<qsizetype>(qsizetype(size) + 1, 4) : m_chunk);
        fill();
        const auto [encoding, bom] = announcedEncoding(QByteArrayView(m_buffer.constData(), m_have));
        if (encoding == Encoding::Bytes)
            readBytes(bom);
        else
            readUtf16(bom, encoding == Encoding::Utf16BE);
    }

    void byteLine(QByteArrayView bytes)
    {
        if (!m_texts) {
            (*m_lines)(decodeLine(bytes));
        } else if (isAscii(bytes)) {
            (*m_texts)(QLatin1StringView(bytes.data(), bytes.size()));
        } else {
            const QString text = decodeLine(bytes);
            (*m_texts)(QStringView(text));
        }
    }
    void textLine(QString&& text)
    {
        if (m_texts)
            (*m_texts)(QStringView(text));
        else
            (*m_lines)(std::move(text));
    }

    void readBytes(qsizetype start)
    {
        for (;;) {
            const char* const base = m_buffer.constData();
            const char* p = base + start;
            const char* const end = base + m_have;
            while (p != end) {
                const char* lineEnd = findLineEnd(p, end);
                // Without the next byte a CR cannot tell whether an LF belongs to it.
                if (lineEnd == end || (*lineEnd == '\r' && lineEnd + 1 == end && !m_eof))
                    break;
                byteLine(QByteArrayView(p, lineEnd - p));
                p = lineEnd + 1;
                if (*lineEnd == '\r' && p != end && *p == '\n')
                    ++p;
            }
            if (m_eof) {
                if (p != end)
                    byteLine(QByteArrayView(p, end - p));
                return;
            }
            // Keep the unfinished line at the front and read on after it.
            const qsizetype carried = end - p;
            std::memmove(m_buffer.data(), p, size_t(carried));
            m_have = carried;
            if (m_buffer.size() - m_have < m_chunk / 2)
                m_buffer.resize(m_buffer.size() * 2);
            fill();
            start = 0;
        }
    }

    // UTF-16 as announced by its byte-order mark. A text that is not UTF-16
    // after all (an odd byte at the end, half of a surrogate pair) cannot be
    // written back as it was, so it is refused rather than read as something else.
    void readUtf16(qsizetype start, bool bigEndian)
    {
        QString line;
        bool afterCr = false; // the last unit was a CR: an LF next belongs to it
        bool open = false;    // a line has begun
        char16_t high = 0;    // the first half of a surrogate pair, waiting for its second
        for (;;) {
            qsizetype i = start;
            for (; i + 1 < m_have; i += 2) {
                const auto b0 = uchar(m_buffer[i]), b1 = uchar(m_buffer[i + 1]);
                const char16_t u = bigEndian ? char16_t((b0 << 8) | b1) : char16_t((b1 << 8) | b0);
                if (high) {
                    if (!QChar::isLowSurrogate(u))
                        throw cannotOpenFile(m_name, notUtf16Reason());
                    line += QChar(high);
                    line += QChar(u);
                    high = 0;
                    continue;
                }
                if (QChar::isHighSurrogate(u)) {
                    high = u;
                    open = true;
                    afterCr = false;
                    continue;
                }
                if (QChar::isLowSurrogate(u))
                    throw cannotOpenFile(m_name, notUtf16Reason());
                if (u == u'\n' && afterCr) {
                    afterCr = false;
                    continue;
                }
                afterCr = u == u'\r';
                if (u == u'\r' || u == u'\n') {
                    textLine(std::exchange(line, QString()));
                    open = false;
                    continue;
                }
                line += QChar(u);
                open = true;
            }
            const qsizetype carried = m_have - i;
            if (m_eof) {
                if (carried != 0 || high)
                    throw cannotOpenFile(m_name, notUtf16Reason());
                if (open)
                    textLine(std::move(line));
                return;
            }
            if (carried)
                m_buffer[0] = m_buffer[i];
            m_have = carried;
            fill();
            start = 0;
        }
    }

    // Reads until the buffer is full or the text ends.
    void fill()
    {
        while (!m_eof && m_have < m_buffer.size()) {
            const qint64 n = m_file.read(m_buffer.data() + m_have, m_buffer.size() - m_have);
            if (n < 0)
                throw readFailed();
            if (n == 0) {
                m_eof = true;
                break;
            }
            m_have += n;
        }
    }

    EFOpenError readFailed() const
    {
        const QString why = m_file.errorString();
        if (why.isEmpty() || why == QLatin1String("Unknown error"))
            return cannotOpenFile(m_name);
        QString reason = why;
        reason[0] = reason[0].toLower();
        return cannotOpenFile(m_name, reason);
    }

    const LineSink* m_lines = nullptr;
    const TextSink* m_texts = nullptr; // instead of m_lines
    QIODevice& m_file;
    const QString m_name;
    const qsizetype m_chunk;
    QByteArray m_buffer;
    qsizetype m_have = 0;
    bool m_eof = false;
};

QString deviceName(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file ? file->fileName() : QString();
}

} // namespace

std::optional<QString> decodeText(const QByteArray& bytes)
{
    const auto [encoding, bom] = announcedEncoding(bytes);
    if (encoding != Encoding::Bytes) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(bom);
        if (body.size() % 2 != 0)
            return std::nullopt;
        QString text(body.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto b0 = uchar(body[2 * i]), b1 = uchar(body[2 * i + 1]);
            text[i] = QChar(encoding == Encoding::Utf16BE ? char16_t((b0 << 8) | b1) : char16_t((b1 << 8) | b0));
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return std::nullopt;
        }
        return text;
    }
    // Each line on its own; the line ends stay as they are.
    QString text;
    const char* p = bytes.constData() + bom;
    const char* const end = bytes.constData() + bytes.size();
    while (p != end) {
        const char* lineEnd = findLineEnd(p, end);
        text += decodeLine(QByteArrayView(p, lineEnd - p));
        if (lineEnd == end)
            break;
        text += QLatin1Char(*lineEnd);
        p = lineEnd + 1;
    }
    return text;
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t* lineStart = begin;
    const char16_t* p = begin;
    while (p != end) {
        const char16_t c = *p;
        if (c != u'\r' && c != u'\n') {
            ++p;
            continue;
        }
        lines.append(QString(reinterpret_cast<const QChar*>(lineStart), p - lineStart));
        ++p;
        if (c == u'\r' && p != end && *p == u'\n')
            ++p;
        lineStart = p;
    }
    if (lineStart != end)
        lines.append(QString(reinterpret_cast<const QChar*>(lineStart), end - lineStart));
    return lines;
}

QStringList readLines(const QString& path)
{
    QStringList lines;
    readLines(path, [&lines](QString&& line) { lines.append(std::move(line)); });
    return lines;
}

QStringList readLines(QIODevice& device, qsizetype chunk)
{
    QStringList lines;
    readLines(
        device, [&lines](QString&& line) { lines.append(std::move(line)); }, chunk);
    return lines;
}

void readLines(const QString& path, const LineSink& line, qint64 maxBytes)
{
    ReadableFile file;
    if (const QString why = file.open(path, maxBytes); !why.isEmpty())
        throw cannotOpenFile(path, why);
    readLines(file.device(), line, 1 << 20, path);
}

void readLines(QIODevice& device, const LineSink& line, qsizetype chunk, const QString& name)
{
    LineReader(device, name.isEmpty() ? deviceName(device) : name, chunk).readInto(line);
}

void readLineTexts(QIODevice& device, const TextSink& line, qsizetype chunk, const QString& name)
{
    LineReader(device, name.isEmpty() ? deviceName(device) : name, chunk).readInto(line);
}

QByteArray encodeLines(const QStringList& lines)
{
    QByteArray bytes;
    qsizetype estimate = 0;
    for (const QString& line : lines)
        estimate += line.size() + 2;
    bytes.reserve(estimate);
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    for (const QString& line : lines) {
        bytes += utf8.encode(line);
        bytes += "\r\n";
    }
    return bytes;
}

namespace {

// A failure names the file and why, where the system said why: the user is
// shown the message alone.
EFCreateError createFailed(const QString& path, const QString& why)
{
    return why.isEmpty() ? cannotCreateFile(path) : cannotCreateFile(path, reasonInSentence(why));
}

EWriteError writeFailed(const QString& path, const QString& why)
{
    return why.isEmpty() ? streamWriteError() : streamWriteError(path, reasonInSentence(why));
}

} // namespace

TextFileWriter::TextFileWriter(const QString& path, FileReplacer::Links links) : m_path(path), m_file(path, links)
{
    if (!m_file.open())
        throw createFailed(path, m_file.errorString());
    // Small at first, so a small file costs no large buffer; the first flush brings the full chunk.
    m_buffer.reserve(16 * kSlack);
}

void TextFileWriter::writeLine(QStringView first, QAnyStringView second)
{
    // A Latin-1 character takes at most two bytes in UTF-8.
    const qsizetype secondSpace = second.visit([this](auto view) -> qsizetype {
        if constexpr (std::is_same_v<decltype(view), QStringView>)
            return m_encoder.requiredSpace(view.size());
        else
            return 2 * view.size();
    });
    const qsizetype need = m_encoder.requiredSpace(first.size()) + secondSpace + 2;
    if (m_buffer.size() + need > m_buffer.capacity()) {
        flush();
        m_buffer.reserve(qMax(need, kChunk + kSlack));
    }
    const qsizetype used = m_buffer.size();
    m_buffer.resize(used + need);
    // Most text is ASCII: copied straight, it spares the encoder's per-call cost.
    auto append = [this](char* out, QStringView text) {
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n && p[i] < 0x80)
            *out++ = char(p[i++]);
        return i == n ? out : m_encoder.appendToBuffer(out, text.mid(i));
    };
    char* end = append(m_buffer.data() + used, first);
    end = second.visit([&](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QStringView>) {
            return append(end, view);
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            char* out = end;
            for (const char ch : view) {
                const auto c = static_cast<unsigned char>(ch);
                if (c < 0x80) {
                    *out++ = char(c);
                } else {
                    *out++ = char(0xC0 | (c >> 6));
                    *out++ = char(0x80 | (c & 0x3F));
                }
            }
            return out;
        } else { // already UTF-8 (an empty view may have no data at all)
            if (!view.isEmpty())
                std::memcpy(end, view.data(), std::size_t(view.size()));
            return end + view.size();
        }
    });
    *end++ = '\r';
    *end++ = '\n';
    m_buffer.resize(end - m_buffer.constData());
}

void TextFileWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    if (!m_file.write(m_buffer))
        throw writeFailed(m_path, m_file.errorString());
    m_buffer.resize(0);
}

void TextFileWriter::commit()
{
    flush();
    if (!m_file.commit())
        throw writeFailed(m_path, m_file.errorString());
}

void writeLines(const QString& path, const QStringList& lines, FileReplacer::Links links)
{
    TextFileWriter writer(path, links);
    for (const QString& line : lines)
        writer.writeLine(line);
    writer.commit();
}
