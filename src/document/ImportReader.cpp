// Reading an import file line by line. A line is held only as far as the
// rules need it, and the reading stops as soon as the outcome is certain, so
// a huge file costs no more memory than the items it gives.
#include "document/ImportReader.h"

#include "core/Exceptions.h"
#include "storage/TextBytes.h"

#include <QFile>
#include <QStringDecoder>
#include <cstring>

namespace {

constexpr QByteArrayView kBom("\xEF\xBB\xBF");

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

QString fileName(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file ? file->fileName() : QString();
}

// `text` without an unfinished UTF-8 character at its end.
QByteArrayView wholeCharacters(QByteArrayView text)
{
    qsizetype i = text.size();
    int continuation = 0;
    while (i > 0 && continuation < 3 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    if (i == 0)
        return text.first(0);
    const auto lead = static_cast<unsigned char>(text[i - 1]);
    if (lead < 0xC0)
        return text;
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return continuation + 1 == length ? text : text.first(i - 1);
}

// One reading of the file in one encoding. Trimming works on the bytes:
// the characters of code 32 or below are single bytes of the same value in
// UTF-8 and in Windows-1252, and no other character has such a byte.
//
// Read as UTF-8, a refusal is certain only when reading the file as
// Windows-1252 would refuse the same line: every byte is a character
// there, so no line can have fewer characters, and it is enough that no
// earlier line has more than 127 bytes. Otherwise the rest of the file is
// checked for UTF-8 before the refusal stands.
class ImportScan {
public:
    ImportScan(QIODevice& device, bool utf8, qsizetype chunk)
        : m_device(device), m_utf8(utf8), m_buffer(qMax<qsizetype>(chunk, 4), Qt::Uninitialized)
    {
    }

    // False when the text turned out not to be UTF-8 (read as UTF-8).
    bool run(ImportResult& result)
    {
        bool first = true;
        while (!m_eof) {
            const qsizetype n = fill();
            QByteArrayView text(m_buffer.constData(), n);
            if (m_utf8 && !m_check.feed(text))
                return false;
            if (first && m_utf8 && text.startsWith(kBom)) {
                m_bom = true;
                text = text.sliced(kBom.size());
            }
            first = false;
            if (scan(text))
                break;
        }
        if (m_eof) {
            if (m_utf8 && !m_check.complete())
                return false;
            if (m_lineOpen)
                endLine();
        }
        const qsizetype lines = m_lines + (m_lineOpen ? 1 : 0);
        if (lines == 0) {
            result.outcome = ImportOutcome::Empty;
        } else if (lines == 1) {
            result.outcome = ImportOutcome::OneLine;
        } else if (m_refusedAt > 0) {
            result.outcome = ImportOutcome::LineTooLong;
            result.line = m_refusedAt;
        } else {
            result.outcome = ImportOutcome::Items;
            result.items = std::move(m_items);
        }
        return true;
    }

private:
    // Splits a piece of text into lines; true once the outcome is certain.
    bool scan(QByteArrayView text)
    {
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p != end) {
            if (m_skipLf) {
                m_skipLf = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            const char* lineEnd = findLineEnd(p, end);
            const QByteArrayView part(p, lineEnd - p);
            if (lineEnd != end && !m_lineOpen && m_refusedAt == 0) {
                m_lineOpen = true;
                wholeLine(part);
            } else {
                m_lineOpen = true;
                partOfLine(part);
            }
            if (lineEnd == end)
                return settled();
            endLine();
            m_skipLf = *lineEnd == '\r';
            p = lineEnd + 1;
            if (settled())
                return true;
        }
        return settled();
    }

    // A refusal stands once the file has a second line (a file of one line
    // is refused for that first) and the encoding cannot change it.
    bool settled() const
    {
        if (m_refusedAt == 0)
            return false;
        const bool twoLines = m_lines + (m_lineOpen ? 1 : 0) >= 2;
        return twoLines && (!m_utf8 || m_firstLongAsCp1252 == m_refusedAt);
    }

    // A line that lies whole in the buffer: looked at where it is.
    void wholeLine(QByteArrayView line)
    {
        qsizetype b = 0, e = line.size();
        while (b < e && isBlank(line[b]))
            ++b;
        while (e > b && isBlank(line[e - 1]))
            --e;
        m_leadingBlanks = b;
        m_wholeText = line.sliced(b, e - b);
        m_haveWhole = true;
    }

    // The next piece of a line that goes on beyond the buffer.
    void partOfLine(QByteArrayView part)
    {
        if (m_refusedAt > 0)
            return; // only line ends and UTF-8 still count
        qsizetype i = 0;
        if (m_textEnd == 0) { // no text yet: blanks lead
            while (i < part.size() && isBlank(part[i]))
                ++i;
            m_leadingBlanks += i;
        }
        qsizetype last = part.size();
        while (last > i && isBlank(part[last - 1]))
            --last;
        if (last > i) {
            m_blankRun = 0;
            m_held.append(part.sliced(i, last - i));
            m_textEnd = m_held.size();
            if (tooLongSoFar())
                return refuse();
        }
        const QByteArrayView blanks = part.sliced(last);
        // Blanks at the end are trimmed unless text follows. Held are 128 at
        // most: each blank is a character of its own, so with text after
        // them these alone make the line too long.
        const qsizetype room = kImportMaxLength + 1 - m_blankRun;
        if (room > 0 && m_textEnd > 0)
            m_held.append(blanks.first(qMin(room, blanks.size())));
        if (m_textEnd > 0)
            m_blankRun += blanks.size();
    }

    // Whether the text held so far already has more characters than allowed;
    // counted again each time it has doubled, so a long line costs linear time.
    bool tooLongSoFar()
    {
        if (m_textEnd <= kImportMaxLength)
            return false;
        if (!m_utf8)
            return true;
        if (m_textEnd < m_nextCount)
            return false;
        const QByteArrayView text = wholeCharacters(QByteArrayView(m_held.constData(), m_textEnd));
        if (visibleLength(QString(m_decoder.decode(text))) > kImportMaxLength)
            return true;
        m_nextCount = 2 * m_textEnd;
        return false;
    }

    void refuse()
    {
        m_refusedAt = m_lines + 1;
        if (m_utf8 && m_firstLongAsCp1252 == 0)
            m_firstLongAsCp1252 = m_refusedAt; // as many bytes as characters at least
        m_held = QByteArray();
    }

    void endLine()
    {
        if (m_refusedAt == 0) {
            const QByteArrayView text = m_haveWhole ? m_wholeText : QByteArrayView(m_held.constData(), m_textEnd);
            classify(text);
        }
        ++m_lines;
        m_lineOpen = false;
        m_haveWhole = false;
        m_wholeText = {};
        m_held.clear();
        m_textEnd = 0;
        m_blankRun = 0;
        m_leadingBlanks = 0;
        m_nextCount = kImportMaxLength + 1;
    }

    void classify(QByteArrayView text)
    {
        if (m_utf8 && m_firstLongAsCp1252 == 0) {
            // As Windows-1252 the first line starts with the three characters of the BOM.
            const qsizetype cp1252Length
                = (m_bom && m_lines == 0) ? kBom.size() + (text.isEmpty() ? 0 : m_leadingBlanks + text.size()) : text.size();
            if (cp1252Length > kImportMaxLength)
                m_firstLongAsCp1252 = m_lines + 1;
        }
        if (text.size() < kImportMinLength)
            return; // a character is at least one byte
        QString line = m_utf8 ? QString(m_decoder.decode(text)) : decodeCp1252(text);
        const qsizetype length = visibleLength(line);
        if (length > kImportMaxLength)
            return refuse();
        if (length >= kImportMinLength)
            m_items.append(std::move(line));
    }

    // Reads until the buffer is full or the text ends (at the end of the
    // file or at a NUL byte); gives the number of bytes of text.
    qsizetype fill()
    {
        qsizetype have = 0;
        while (!m_eof && have < m_buffer.size()) {
            const qint64 n = m_device.read(m_buffer.data() + have, m_buffer.size() - have);
            if (n < 0)
                throw cannotOpenFile(fileName(m_device));
            if (n == 0) {
                m_eof = true;
                break;
            }
            if (const void* nul = std::memchr(m_buffer.constData() + have, 0, size_t(n))) {
                have = static_cast<const char*>(nul) - m_buffer.constData();
                m_eof = true;
                break;
            }
            have += qsizetype(n);
        }
        return have;
    }

    QIODevice& m_device;
    const bool m_utf8;
    QByteArray m_buffer;
    bool m_eof = false;
    Utf8Validator m_check;
    QStringDecoder m_decoder{QStringConverter::Utf8,
                             QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
    bool m_bom = false;

    qsizetype m_lines = 0;     // lines ended so far
    bool m_lineOpen = false;   // the next line has begun
    bool m_skipLf = false;     // a CR ended the last line: an LF next belongs to it
    QStringList m_items;
    qsizetype m_refusedAt = 0; // the line that refuses the file as this reading sees it
    qsizetype m_firstLongAsCp1252 = 0;

    // The line being read: a whole one in the buffer, or pieces held.
    bool m_haveWhole = false;
    QByteArrayView m_wholeText;
    QByteArray m_held;         // the text from its first non-blank byte, and the blanks after it so far
    qsizetype m_textEnd = 0;   // bytes of m_held up to its last non-blank one
    qsizetype m_blankRun = 0;  // blanks after that, some of them held
    qsizetype m_leadingBlanks = 0;
    qsizetype m_nextCount = kImportMaxLength + 1;
};

} // namespace

ImportResult readImport(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpenFile(path);
    return readImport(file);
}

ImportResult readImport(QIODevice& device, qsizetype chunk)
{
    // Optimistically UTF-8; a byte that cannot be UTF-8 means the file is
    // Windows-1252, and it is read again from the start.
    ImportResult result;
    if (ImportScan(device, true, chunk).run(result))
        return result;
    if (!device.seek(0))
        throw cannotOpenFile(fileName(device));
    result = {};
    ImportScan(device, false, chunk).run(result);
    return result;
}
