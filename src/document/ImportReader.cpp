// Reading an import file line by line. A line is held only as far as the
// rules need it, and the reading stops as soon as the outcome is certain, so
// a huge file costs no more memory than the items it gives. Each line is
// decoded on its own, as documents are (storage/TextFile.h): UTF-8 where it
// is valid UTF-8, Windows-1252 where not; a NUL is a character.
#include "document/ImportReader.h"

#include "core/Exceptions.h"
#include "storage/ReadableFile.h"
#include "storage/TextBytes.h"
#include "storage/TextFile.h"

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

// One reading of the file. Trimming works on the bytes: the characters of
// code 32 or below are single bytes of the same value in UTF-8 and in
// Windows-1252, and no other character has such a byte, so trimming does not
// change whether a line is valid UTF-8.
//
// A line too long is too long in either encoding: as Windows-1252 it has a
// character for each byte, and as UTF-8 no more characters than bytes. So a
// line found too long while it is still valid UTF-8 stays so whatever its
// later bytes are.
class ImportScan {
public:
    ImportScan(QIODevice& device, QString name, qsizetype chunk)
        : m_device(device), m_name(std::move(name)), m_buffer(qMax<qsizetype>(chunk, 4), Qt::Uninitialized)
    {
    }

    void run(ImportResult& result)
    {
        bool first = true;
        while (!m_eof) {
            const qsizetype n = fill();
            QByteArrayView text(m_buffer.constData(), n);
            if (first && text.startsWith(kBom))
                text = text.sliced(kBom.size());
            first = false;
            if (scan(text))
                break;
        }
        if (m_eof && m_lineOpen)
            endLine();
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
    // is refused for that first).
    bool settled() const { return m_refusedAt > 0 && m_lines + (m_lineOpen ? 1 : 0) >= 2; }

    // A line that lies whole in the buffer: looked at where it is.
    void wholeLine(QByteArrayView line)
    {
        qsizetype b = 0, e = line.size();
        while (b < e && isBlank(line[b]))
            ++b;
        while (e > b && isBlank(line[e - 1]))
            --e;
        m_wholeText = line.sliced(b, e - b);
        m_haveWhole = true;
    }

    // The next piece of a line that goes on beyond the buffer.
    void partOfLine(QByteArrayView part)
    {
        if (m_refusedAt > 0)
            return; // only line ends and UTF-8 still count
        m_lineCheck.feed(part);
        qsizetype i = 0;
        if (m_textEnd == 0) { // no text yet: blanks lead
            while (i < part.size() && isBlank(part[i]))
                ++i;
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
        if (!m_lineCheck.valid())
            return true; // Windows-1252: a character a byte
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
        m_lineCheck = {};
        m_nextCount = kImportMaxLength + 1;
    }

    void classify(QByteArrayView text)
    {
        if (text.size() < kImportMinLength)
            return; // a character is at least one byte
        QString line = isValidUtf8(text) ? QString(m_decoder.decode(text)) : decodeCp1252(text);
        const qsizetype length = visibleLength(line);
        if (length > kImportMaxLength)
            return refuse();
        if (length >= kImportMinLength)
            m_items.append(std::move(line));
    }

    // Reads until the buffer is full or the file ends; gives the number of bytes read.
    qsizetype fill()
    {
        qsizetype have = 0;
        while (!m_eof && have < m_buffer.size()) {
            const qint64 n = m_device.read(m_buffer.data() + have, m_buffer.size() - have);
            if (n < 0)
                throw cannotOpenFile(m_name);
            if (n == 0) {
                m_eof = true;
                break;
            }
            have += qsizetype(n);
        }
        return have;
    }

    QIODevice& m_device;
    const QString m_name;
    QByteArray m_buffer;
    bool m_eof = false;
    QStringDecoder m_decoder{QStringConverter::Utf8,
                             QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};

    qsizetype m_lines = 0;   // lines ended so far
    bool m_lineOpen = false; // the next line has begun
    bool m_skipLf = false;   // a CR ended the last line: an LF next belongs to it
    QStringList m_items;
    qsizetype m_refusedAt = 0; // the line that refuses the file

    // The line being read: a whole one in the buffer, or pieces held.
    bool m_haveWhole = false;
    QByteArrayView m_wholeText;
    QByteArray m_held;         // the text from its first non-blank byte, and the blanks after it so far
    qsizetype m_textEnd = 0;   // bytes of m_held up to its last non-blank one
    qsizetype m_blankRun = 0;  // blanks after that, some of them held
    Utf8Validator m_lineCheck; // the bytes of a held line so far
    qsizetype m_nextCount = kImportMaxLength + 1;
};

} // namespace

ImportResult readImport(const QString& path)
{
    // The reason file.open() gives is not shown yet: the import's refusals
    // are the design's text alone in the window.
    ReadableFile file;
    if (!file.open(path).isEmpty())
        throw cannotOpenFile(path);
    return readImport(file.device(), 1 << 16, path);
}

ImportResult readImport(QIODevice& device, qsizetype chunk, const QString& name)
{
    const QString shownName = name.isEmpty() ? fileName(device) : name;
    // A UTF-16 file has other line ends than bytes 10 and 13: it is read as
    // its lines, which the clean-up then takes as a whole.
    const QByteArray start = device.peek(2);
    if (start == "\xFF\xFE" || start == "\xFE\xFF") {
        QStringList lines;
        readLines(
            device, [&lines](QString&& line) { lines.append(std::move(line)); }, chunk, shownName);
        return cleanUpImport(std::move(lines));
    }
    ImportResult result;
    ImportScan(device, shownName, chunk).run(result);
    return result;
}
