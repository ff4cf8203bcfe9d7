#include "storage/TextFile.h"

#include "core/Exceptions.h"
#include "storage/TextBytes.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace {

// Where the text proper starts, and whether it is UTF-8.
struct Encoding {
    QByteArrayView text;
    bool utf8;
};

Encoding detectEncoding(QByteArrayView bytes)
{
    QByteArrayView body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    if (isValidUtf8(body))
        return {body, true};
    // Not UTF-8: the bytes of a would-be BOM are ordinary characters.
    return {bytes, false};
}

// Reads a file in chunks through one reused buffer and splits it into
// decoded lines, handed over one by one, without ever holding the whole file
// in memory. CR and LF are
// single bytes in both encodings and never part of a multi-byte UTF-8
// character, so a file is valid UTF-8 exactly when each of its lines is.
class LineReader {
public:
    LineReader(QIODevice& file, NulByte nul, bool utf8, qsizetype chunk)
        : m_file(file), m_nul(nul), m_utf8(utf8), m_chunk(qMax<qsizetype>(chunk, 4)) {}

    // False when reading as UTF-8 met a line that is not UTF-8.
    bool readInto(const LineSink& lines)
    {
        // A small file needs no piece of full size.
        const qint64 size = m_file.isSequential() ? -1 : m_file.size() - m_file.pos();
        m_buffer.resize(size >= 0 && size + 1 < m_chunk ? qMax<qsizetype>(qsizetype(size) + 1, 4) : m_chunk);
        fill();
        qsizetype start = 0;
        if (m_utf8 && QByteArrayView(m_buffer.constData(), m_have).startsWith("\xEF\xBB\xBF"))
            start = 3;
        for (;;) {
            const char* const base = m_buffer.constData();
            const char* p = base + start;
            const char* const end = base + m_have;
            while (p != end) {
                const char* lineEnd = findLineEnd(p, end);
                // Without the next byte a CR cannot tell whether an LF belongs to it.
                if (lineEnd == end || (*lineEnd == '\r' && lineEnd + 1 == end && !m_eof))
                    break;
                if (!appendLine(lines, p, lineEnd))
                    return false;
                p = lineEnd + 1;
                if (*lineEnd == '\r' && p != end && *p == '\n')
                    ++p;
            }
            if (m_eof) {
                return p == end || appendLine(lines, p, end);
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

private:
    bool appendLine(const LineSink& lines, const char* from, const char* to)
    {
        const QByteArrayView line(from, to - from);
        if (!m_utf8) {
            lines(decodeCp1252(line));
            return true;
        }
        if (!isValidUtf8(line))
            return false;
        // QString::fromUtf8 drops a leading BOM; inside the file each one is a
        // character, two at the start of a line included.
        if (line.startsWith("\xEF\xBB\xBF")) {
            QStringDecoder utf8(QStringConverter::Utf8,
                                QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
            lines(utf8.decode(line));
        } else {
            lines(QString::fromUtf8(line));
        }
        return true;
    }

    // Reads until the buffer is full or the text ends.
    void fill()
    {
        while (!m_eof && m_have < m_buffer.size()) {
            const qint64 n = m_file.read(m_buffer.data() + m_have, m_buffer.size() - m_have);
            if (n < 0)
                throw cannotOpenFile(fileName());
            if (n == 0) {
                m_eof = true;
                break;
            }
            if (m_nul == NulByte::EndsText) {
                const void* nul = std::memchr(m_buffer.constData() + m_have, 0, size_t(n));
                if (nul) {
                    m_have = static_cast<const char*>(nul) - m_buffer.constData();
                    m_eof = true;
                    break;
                }
            }
            m_have += n;
        }
    }

    QString fileName() const
    {
        const auto* file = qobject_cast<const QFileDevice*>(&m_file);
        return file ? file->fileName() : QString();
    }

    QIODevice& m_file;
    const NulByte m_nul;
    const bool m_utf8;
    const qsizetype m_chunk;
    QByteArray m_buffer;
    qsizetype m_have = 0;
    bool m_eof = false;
};

} // namespace

QString decodeText(const QByteArray& bytes)
{
    const Encoding enc = detectEncoding(bytes);
    if (!enc.utf8)
        return decodeCp1252(enc.text);
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(enc.text);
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

QStringList readLines(const QString& path, NulByte nul)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpenFile(path);
    return readLines(file, nul);
}

QStringList readLines(QIODevice& device, NulByte nul, qsizetype chunk)
{
    QStringList lines;
    readLines(device, nul, [&lines](QString&& line) { lines.append(std::move(line)); }, [&lines] { lines.clear(); },
              chunk);
    return lines;
}

void readLines(const QString& path, NulByte nul, const LineSink& line, const std::function<void()>& restart)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpenFile(path);
    readLines(file, nul, line, restart);
}

void readLines(QIODevice& device, NulByte nul, const LineSink& line, const std::function<void()>& restart,
               qsizetype chunk)
{
    // Optimistically UTF-8; the first line that is not valid UTF-8 means the
    // file is not, and it is read again as Windows-1252.
    if (LineReader(device, nul, true, chunk).readInto(line))
        return;
    restart();
    if (!device.seek(0)) {
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        throw cannotOpenFile(file ? file->fileName() : QString());
    }
    LineReader(device, nul, false, chunk).readInto(line);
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

TextFileWriter::TextFileWriter(const QString& path, FileReplacer::Links links)
    : m_path(path), m_file(path, links)
{
    if (!m_file.open())
        throw withReason(cannotCreateFile(path), m_file.errorString());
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
        throw withReason(streamWriteError(), m_path + QStringLiteral(": ") + m_file.errorString());
    m_buffer.resize(0);
}

void TextFileWriter::commit()
{
    flush();
    if (!m_file.commit())
        throw withReason(streamWriteError(), m_path + QStringLiteral(": ") + m_file.errorString());
}

void writeLines(const QString& path, const QStringList& lines, FileReplacer::Links links)
{
    TextFileWriter writer(path, links);
    for (const QString& line : lines)
        writer.writeLine(line);
    writer.commit();
}
