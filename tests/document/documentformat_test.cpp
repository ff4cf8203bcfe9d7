// The checklist document format: what is written, and what is read back.
#include "ParamName.h"
#include "TestFiles.h"
#include "document/DocumentFormat.h"
#include "document/KeptItems.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <random>

// Readable failure messages.
namespace {

// Pins down the checklist document format from both sides. Byte strings are put on disk and read
// through three readers that must give the same items, while item lists are written and compared
// with the exact bytes expected. The table test compares items as text built here, so a failure
// shows both lists in readable form. The last test kills saves partway and accepts nothing but the
// complete old or the complete new file.
std::string describe(const std::vector<DocumentLine>& items)
{
    // The "|" after each item keeps an empty list ("") apart from a list holding one empty
    // unchecked caption ("[ ] |").
    std::string s;
    for (const DocumentLine& item : items)
        s += (item.checked ? "[x] " : "[ ] ") + item.caption.toStdString() + "|";
    return s;
}

// Files as they may come from disk, and the items they give.
struct ReadCase {
    const char* name;
    // A plain literal converts only up to its first NUL, so rows containing NUL bytes must pass
    // their length explicitly.
    QByteArray bytes;
    std::vector<DocumentLine> items;
};

class ReadDocumentTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadDocumentTable, Reads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.tkr");
    writeBytes(path, GetParam().bytes);
    EXPECT_EQ(describe(readDocument(path)), describe(GetParam().items)) << GetParam().name;
    // The packed reading gives the same items.
    const DocumentTexts packed = readDocumentTexts(path);
    std::vector<DocumentLine> unpacked;
    // captions and checked run in parallel: index i in both belongs to the same item.
    for (std::size_t i = 0; i < packed.captions.size(); ++i)
        unpacked.push_back({packed.captions[i].view().toString(), bool(packed.checked[i])});
    EXPECT_EQ(describe(unpacked), describe(GetParam().items)) << GetParam().name;
    // And so does the reading into kept items, its captions in their own store.
    KeptItems kept;
    readDocumentItems(path, kept);
    EXPECT_EQ(describe(kept.lines()), describe(GetParam().items)) << GetParam().name;
}

// A leading 0 or 1 is taken off as the flag and the rest is the caption, so "112 cups " gives a
// checked "12 cups ". A line holding just the flag gives an empty, unchecked item, even for "1".
// The encoding fallback works per line: a lone E9 byte is read as Windows-1252 while its neighbour
// stays UTF-8. Some literals are split because an octal or hex escape would otherwise swallow the
// digits or letters that follow it.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadDocumentTable,
    ::testing::Values(
        ReadCase{"as written", "1Milk\r\n0Bread\r\n", {{"Milk", true}, {"Bread", false}}},
        ReadCase{"lf only, no final line end", "1Milk\n0Bread", {{"Milk", true}, {"Bread", false}}},
        ReadCase{"lone cr", "1a\r0b\r", {{"a", true}, {"b", false}}},
        ReadCase{"lf cr gives an empty line", "1a\n\r0b", {{"a", true}, {"", false}, {"b", false}}},
        // A line written by hand without a flag keeps every letter, unchecked.
        ReadCase{"no flag keeps the whole line", "Apple\r\n1Bread\r\n", {{"Apple", false}, {"Bread", true}}},
        ReadCase{"other first characters are captions", "2x\r\n y\r\n", {{"2x", false}, {" y", false}}},
        ReadCase{"empty and one-character lines", "\r\n0\r\n1\r\n", {{"", false}, {"", false}, {"", false}}},
        ReadCase{"caption keeps its digits and blanks", "112 cups \r\n", {{"12 cups ", true}}},
        ReadCase{"nul is a character",
                 QByteArray("1a\r\n0b\0"
                            "1c\r\n\0",
                            12),
                 {{"a", true},
                  {QString::fromUtf16(u"b\0"
                                      "1c",
                                      4),
                   false},
                  {QString(QChar(0)), false}}},
        ReadCase{"ascii and other lines by turns",
                 "1plain\r\n0Caf\xC3\xA9\r\n0\r\n1Caf\xE9\r\nplain without a flag",
                 {{"plain", true},
                  {u"Café"_qs, false},
                  {"", false},
                  {u"Café"_qs, true},
                  {"plain without a flag", false}}},
        ReadCase{"windows-1252 in one line only",
                 "0Caf\xC3\xA9\r\n1Caf\xE9\r\n",
                 {{u"Café"_qs, false}, {u"Café"_qs, true}}},
        ReadCase{"utf-16 little-endian",
                 QByteArray("\xFF\xFE"
                            "1\0a\0\r\0\n\0"
                            "b\0",
                            12),
                 {{"a", true}, {"b", false}}},
        ReadCase{"utf-16 big-endian",
                 QByteArray("\xFE\xFF\0"
                            "0\0\xE9\0\n",
                            8),
                 {{u"é"_qs, false}}},
        ReadCase{"windows-1252", "1Caf\xE9 \x80\r\n", {{u"Café €"_qs, true}}},
        ReadCase{"utf-8",
                 "0Gr\xC3\xBC\xC3\x9F"
                 "e\r\n",
                 {{u"Grüße"_qs, false}}},
        // A first character outside the basic plane is no flag either: the caption keeps it whole.
        ReadCase{"wide first character",
                 "\xF0\x9F\x98\x80pple\r\n\xF0\x9F\x98\x80\r\n",
                 {{u"\U0001F600pple"_qs, false}, {u"\U0001F600"_qs, false}}},
        ReadCase{"empty file", "", {}}),
    [](const auto& row) { return describedName(row.param.name); });

TEST(DocumentFormat, WritesFlagCaptionCrLfAndReadsItBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.tkr");
    // The last two captions start with digits: "2 eggs", checked, is stored as "12 eggs" and must
    // come back without losing its own 2.
    const std::vector<DocumentLine> items{{"Milk", true}, {"Bread", false}, {"12 cups", false}, {"2 eggs", true}};
    writeDocument(path, items);
    EXPECT_EQ(readBytes(path), QByteArray("1Milk\r\n0Bread\r\n012 cups\r\n12 eggs\r\n"));
    EXPECT_EQ(readDocument(path), items);
}

TEST(DocumentFormat, EmptyChecklistIsAZeroByteFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.tkr");
    // Starting from a file with content shows that saving an empty list really empties it, rather
    // than skipping the write.
    writeBytes(path, "1old\r\n");
    writeDocument(path, {});
    EXPECT_EQ(readBytes(path), QByteArray());
    EXPECT_TRUE(readDocument(path).empty());
}

TEST(DocumentSave, KilledSaveLeavesTheOldOrTheNewDocument)
{
    // A save killed at any moment: the document on disk is one or the other, whole.
    QTemporaryDir dir;
    const QString file = dir.filePath("big.tkr");
    std::vector<DocumentLine> before, after;
    // The large list makes a save last long enough to be cut short. Every caption differs between
    // the two versions, so a mixture of them could match neither.
    for (int i = 0; i < 300000; ++i) {
        before.push_back({QStringLiteral("item %1 as it was").arg(i), i % 3 == 0});
        after.push_back({QStringLiteral("item %1, changed: äöü €").arg(i), i % 2 == 0});
    }
    writeDocument(file, before);
    const QByteArray oldBytes = readBytes(file);
    QElapsedTimer timer;
    timer.start();
    // The new version is first saved in full under another name, which gives both its exact bytes
    // and the time a whole save takes.
    writeDocument(dir.filePath("new.tkr"), after);
    const qint64 saveUs = timer.nsecsElapsed() / 1000;
    const QByteArray newBytes = readBytes(dir.filePath("new.tkr"));

    std::mt19937 random(20240611);
    // Delays run from zero to about twice the measured save, so kills can fall before, during and
    // after the write. A save of 50000 microseconds gives 0 to 102000.
    std::uniform_int_distribution<long> delay(0, long(saveUs) * 2 + 2000);
    int interrupted = 0;
    for (int round = 0; round < 30; ++round) {
        // A round that finished leaves the new document behind, so the old one is put back before
        // each try.
        writeDocument(file, before);
        const bool finished = killedAfter(delay(random), [&] { writeDocument(file, after); });
        interrupted += finished ? 0 : 1;
        const QByteArray now = readBytes(file);
        // Comparing inside ASSERT_TRUE keeps the huge contents out of the failure message, which
        // reports sizes instead.
        ASSERT_TRUE(now == oldBytes || now == newBytes)
            << "round " << round << ": " << now.size() << " bytes, neither old (" << oldBytes.size() << ") nor new ("
            << newBytes.size() << ")";
    }
    // If every save had run to its end, the rounds above would have shown nothing about
    // interruption.
    EXPECT_GT(interrupted, 0) << "no save was cut short";
}

} // namespace
