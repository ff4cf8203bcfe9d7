// The import read line by line: the same outcome as the clean-up of the
// whole file's lines, however the bytes come in pieces, while a line that
// refuses the file ends the reading at once.
#include "ParamName.h"
#include "TestFiles.h"
#include "core/Exceptions.h"
#include "document/ImportReader.h"
#include "storage/TextFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace {

std::string describe(const ImportResult& r)
{
    switch (r.outcome) {
    case ImportOutcome::Items:
        return "items: " + r.items.join(u'|').toStdString();
    case ImportOutcome::Empty:
        return "empty";
    case ImportOutcome::OneLine:
        return "one line";
    case ImportOutcome::LineTooLong:
        return "line " + std::to_string(r.line);
    }
    return "?";
}

// The outcome of the rules applied to every line of the file read whole.
std::string wholeFile(const QByteArray& bytes)
{
    const std::optional<QString> text = decodeText(bytes);
    return text ? describe(cleanUpImport(splitLines(*text))) : "refused";
}

std::string inPieces(QByteArray bytes, qsizetype chunk)
{
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    try {
        return describe(readImport(device, chunk));
    } catch (const EFOpenError&) {
        return "refused";
    }
}

// A file `size` bytes long that exists only as it is read: `head`, then
// `pattern` over and over. Counts the bytes read.
class GeneratedText : public QIODevice {
public:
    GeneratedText(QByteArray head, QByteArray pattern, qint64 size)
        : m_head(std::move(head)), m_pattern(std::move(pattern)), m_size(size)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override
    {
        m_offset = pos;
        return QIODevice::seek(pos);
    }
    qint64 bytesRead = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, m_size - m_offset);
        for (qint64 i = 0; i < n; ++i) {
            const qint64 at = m_offset + i;
            data[i] = at < m_head.size() ? m_head[at] : m_pattern[(at - m_head.size()) % m_pattern.size()];
        }
        m_offset += n;
        bytesRead += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_head, m_pattern;
    qint64 m_size;
    qint64 m_offset = 0;
};

constexpr qint64 k2GiB = qint64(2) << 30;

struct HugeCase {
    const char* name;
    QByteArray head;
    QByteArray pattern; // the rest of the file, repeated
    std::string result;
};

void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }

class HugeLine : public ::testing::TestWithParam<HugeCase> {};

// A refusal needs the refused line's first characters and the knowledge
// that the file has a second line; nothing after them is read.
TEST_P(HugeLine, IsRefusedAfterReadingLittle)
{
    const HugeCase& c = GetParam();
    GeneratedText file(c.head, c.pattern, k2GiB);
    EXPECT_EQ(describe(readImport(file)), c.result);
    EXPECT_LE(file.bytesRead, 1 << 20);
}

INSTANTIATE_TEST_SUITE_P(Files, HugeLine,
                         ::testing::Values(HugeCase{"letters after a short line", "ok\r\n", "x", "line 2"},
                                           HugeCase{"words and blanks", "ok\r\n", "ab \t ", "line 2"},
                                           HugeCase{"after blank lines", "\r\n \r\nok\n\r", "x", "line 5"},
                                           HugeCase{"utf-8 accents", "ok\r\n", "\xC3\xA9", "line 2"},
                                           HugeCase{"combining accents", "ok\r\n", "e\xCC\x81", "line 2"},
                                           HugeCase{"after a byte-order mark",
                                                    "\xEF\xBB\xBF"
                                                    "ok\r\n",
                                                    "x", "line 2"},
                                           HugeCase{"windows-1252", "caf\xE9\r\n", "x", "line 2"},
                                           HugeCase{"a long first line with a second one",
                                                    QByteArray(200, 'x') + "\r\nok\r\n", "x", "line 1"}),
                         [](const auto& row) { return describedName(row.param.name); });

// Where no rule decides before the end, the end is read, a piece at a time.
TEST(ImportReader, ALongSingleLineIsReadToItsEnd)
{
    GeneratedText file("", "x", 8 << 20);
    EXPECT_EQ(describe(readImport(file)), "one line");
    EXPECT_GE(file.bytesRead, 8 << 20);
}

struct ExactCase {
    const char* name;
    QByteArray bytes;
    std::string result;
};

void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.name; }

class ExactOutcome : public ::testing::TestWithParam<ExactCase> {};

// Cases where stopping early could go wrong, in pieces of every size from
// 4 bytes: each gives the outcome the rules give the whole file.
TEST_P(ExactOutcome, InPiecesOfAnySize)
{
    const ExactCase& c = GetParam();
    ASSERT_EQ(wholeFile(c.bytes), c.result) << "the case itself";
    for (qsizetype chunk = 4; chunk <= c.bytes.size() + 1; ++chunk)
        ASSERT_EQ(inPieces(c.bytes, chunk), c.result) << "pieces of " << chunk;
}

const QByteArray k100Accents = QByteArray("\xC3\xA9").repeated(100); // 100 characters, 200 bytes

INSTANTIATE_TEST_SUITE_P(
    Files, ExactOutcome,
    ::testing::Values(
        // Each line has its own encoding: a Windows-1252 line after the
        // refusal does not make line 1 (200 bytes, 100 characters) long.
        ExactCase{"windows-1252 found after the refusal", k100Accents + "\r\n" + QByteArray(200, 'x') + "\r\n\xE9\r\n",
                  "line 2"},
        ExactCase{"utf-8 to the end", k100Accents + "\r\n" + QByteArray(200, 'x') + "\r\nok\r\n", "line 2"},
        ExactCase{"windows-1252 in line 1 makes it long", k100Accents + "\xE9\r\n" + QByteArray(200, 'x') + "\r\n",
                  "line 1"},
        ExactCase{"a byte-order mark is no part of line 1",
                  "\xEF\xBB\xBF" + QByteArray(63, ' ') + QByteArray("\xC3\xA9").repeated(31) + "\r\n"
                      + QByteArray(130, 'x') + "\r\n\xFF",
                  "line 2"},
        ExactCase{"a long first line and nothing after its end", QByteArray(300, 'x') + "\r\n", "one line"},
        ExactCase{"a long first line and a blank one", QByteArray(300, 'x') + "\r\n\r\n", "line 1"},
        ExactCase{"lf cr after a long first line", QByteArray(300, 'x') + "\n\r", "line 1"},
        ExactCase{"a nul after a long first line is a character",
                  QByteArray(300, 'x') + "\r\n" + QByteArray(1, '\0') + "ok", "line 1"},
        ExactCase{"nuls around a line are trimmed", "ok\r\n" + QByteArray(3, '\0') + "ab" + QByteArray(2, '\0'),
                  "items: ok|ab"},
        ExactCase{"utf-16",
                  QByteArray("\xFF\xFE"
                             "a\0b\0\r\0\n\0"
                             "c\0\xE9\0",
                             14),
                  "items: ab|cé"},
        ExactCase{"utf-16 with a lone surrogate",
                  QByteArray("\xFF\xFE"
                             "a\0b\0\r\0\n\0"
                             "c\0\x00\xD8",
                             14),
                  "refused"},
        ExactCase{"127 blanks between words", "ok\r\nab" + QByteArray(123, ' ') + "cd\r\n",
                  "items: ok|ab" + std::string(123, ' ') + "cd"},
        ExactCase{"128 blanks between words", "ok\r\na" + QByteArray(128, ' ') + "b\r\n", "line 2"},
        ExactCase{"many trailing blanks are trimmed", "ok\r\nab" + QByteArray(500, ' ') + "\r\n", "items: ok|ab"},
        ExactCase{"many leading blanks are trimmed", "ok\r\n" + QByteArray(500, '\t') + "ab\r\n", "items: ok|ab"},
        ExactCase{"two letters, one with 300 combining accents",
                  "ok\r\nae" + QByteArray("\xCC\x81").repeated(300) + "\r\n",
                  "items: ok|" + ("ae" + QByteArray("\xCC\x81").repeated(300)).toStdString()},
        ExactCase{"an accent split by a line end", "ok\r\n\xC3\r\n\xA9x\r\n", "items: ok|©x"}),
    [](const auto& row) { return describedName(row.param.name); });

// Lines made of what the rules look at, read in pieces of several sizes.
TEST(ImportReader, RandomFilesGiveTheOutcomeOfTheWholeFile)
{
    const QByteArray pieces[] = {"a",
                                 "b",
                                 " ",
                                 "\t",
                                 "\r",
                                 "\n",
                                 "\r\n",
                                 "\xC3\xA9",
                                 "\xCC\x81",
                                 "\xF0\x9F\x98\x80",
                                 "\xEF\xBB\xBF",
                                 "\xE9",
                                 QByteArray(1, '\0')};
    // Weights: invalid UTF-8 and NUL rarely, so most files stay UTF-8 and long.
    std::discrete_distribution<int> pick({30, 10, 12, 4, 3, 3, 3, 5, 3, 2, 1, 0.4, 0.2});
    std::mt19937 random(7);
    for (int round = 0; round < 1500; ++round) {
        QByteArray bytes;
        const int parts = std::uniform_int_distribution<int>(0, 60)(random);
        for (int i = 0; i < parts; ++i) {
            // Now and then a run long enough to reach the limits.
            const int repeat = random() % 8 == 0 ? std::uniform_int_distribution<int>(100, 160)(random) : 1;
            bytes += pieces[pick(random)].repeated(repeat);
        }
        const std::string expected = wholeFile(bytes);
        for (const qsizetype chunk : {4, 7, 64, 1 << 16})
            ASSERT_EQ(inPieces(bytes, chunk), expected)
                << "round " << round << ", pieces of " << chunk << ": " << bytes.toPercentEncoding().toStdString();
    }
}

// A sparse file reads as zeros after its first bytes; the refusal is
// certain long before them.
TEST(ImportReader, SparseHugeFileIsRefusedByItsText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sparse.txt");
    writeBytes(path, "ok\r\n" + QByteArray(200, 'x') + "\r\n");
    QFile file(path);
    ASSERT_TRUE(file.resize(k2GiB));
    EXPECT_EQ(describe(readImport(path)), "line 2");
    EXPECT_EQ(importRefusal(readImport(path), path), "Line 2 in file " + path + " has more than 127 characters");
}

} // namespace
