// Files that people and other programs make, opened as documents: each is
// either read exactly, every byte kept as a character, and saved back
// through the document writer as the bytes shown here, or refused with its
// reason and left on disk as it was. Large files are made by the test.
#include "ParamName.h"
#include "Raised.h"
#include "TestFiles.h"
#include "document/DocumentFormat.h"
#include "document/DocumentOnDisk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Items = std::vector<DocumentLine>;

struct FileCase {
    const char* name;
    QByteArray bytes;
    qint64 sparseSize = 0; // the file made this long afterwards, its end a hole
    Items items;           // what it reads as
    QByteArray saved;      // what saving those items writes; "same": the file's own bytes
    std::string refusal;   // when it is refused: the reason after the file's name
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

const QByteArray kSame = "same";

std::string describe(const Items& items)
{
    std::string s;
    for (const DocumentLine& item : items) {
        s += (item.checked ? "[x] " : "[ ] ");
        s += item.caption.size() > 200 ? "<" + std::to_string(item.caption.size()) + " characters>"
                                       : item.caption.toStdString();
        s += "|";
    }
    return s;
}

Items itemsOf(const DocumentTexts& document)
{
    Items items;
    for (std::size_t i = 0; i < document.captions.size(); ++i)
        items.push_back({document.captions[i].view().toString(), bool(document.checked[i])});
    return items;
}

// What stat says of a file: enough to see that nothing touched it.
std::string stamp(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return "gone";
    return std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "."
         + std::to_string(st.st_mtim.tv_nsec) + "/" + std::to_string(st.st_ino);
}

class DocumentFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(DocumentFiles, AreReadExactlyOrRefused)
{
    const FileCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("list.tkr");
    writeBytes(path, c.bytes);
    if (c.sparseSize > 0) {
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), c.sparseSize), 0);
    }
    const std::string before = stamp(path);

    if (!c.refusal.empty()) {
        const std::string message = "EFOpenError: Cannot open file " + path.toStdString() + " (" + c.refusal + ")";
        EXPECT_EQ(raised([&] { readDocumentTexts(path); }), message);
        EXPECT_EQ(raised([&] { readDocument(path); }), message);
        // A size is refused before a byte is read; text only once it is read.
        EXPECT_EQ(documentRefusal(path).toStdString(), c.sparseSize > 0 ? c.refusal : "");
        EXPECT_EQ(stamp(path), before) << "the refused file was touched";
        if (c.sparseSize == 0) {
            EXPECT_EQ(readBytes(path), c.bytes);
        }
        return;
    }

    EXPECT_EQ(documentRefusal(path), "");
    Items items;
    ASSERT_EQ(raised([&] { items = itemsOf(readDocumentTexts(path)); }), "");
    EXPECT_EQ(describe(items), describe(c.items));
    EXPECT_TRUE(items == c.items) << "the captions differ in characters the description does not show";
    EXPECT_TRUE(readDocument(path) == items) << "the two readers differ";

    // Saved through the writer the program saves with, then read again.
    writeDocument(path, items);
    const QByteArray saved = c.saved == kSame ? c.bytes : c.saved;
    EXPECT_TRUE(readBytes(path) == saved) << "saved as " << describe(itemsOf(readDocumentTexts(path)));
    EXPECT_TRUE(itemsOf(readDocumentTexts(path)) == items) << "the saved file reads otherwise";
}

const QString kHugeCaption(1000000, QLatin1Char('x'));

// Every byte but the line ends, in the order of their values: most of them
// are no UTF-8, so each of these lines is read as Windows-1252.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes += char(b);
    return bytes;
}

// The characters Windows-1252 gives the bytes 128 to 159; the five bytes
// it leaves undefined keep their own code, as Windows itself decodes them.
QString everyByteAsText()
{
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            text += QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return text;
}

QString withNul(const char16_t* text, qsizetype size) { return QString::fromUtf16(text, size); }

INSTANTIATE_TEST_SUITE_P(
    Files, DocumentFiles,
    ::testing::Values(
        FileCase{"as the program writes it", "1Milk\r\n0Bread\r\n", 0, {{"Milk", true}, {"Bread", false}}, kSame, {}},
        FileCase{"empty", "", 0, {}, kSame, {}},
        FileCase{"nul inside a caption",
                 QByteArray("0a\0b\r\n1\0\r\n0c\r\n", 14),
                 0,
                 {{withNul(u"a\0b", 3), false}, {withNul(u"\0", 1), true}, {"c", false}},
                 kSame,
                 {}},
        // One line of Windows-1252 in a file of UTF-8: the UTF-8 lines keep
        // their accents, and the odd one is saved in UTF-8 like the rest.
        FileCase{"one windows-1252 byte in utf-8",
                 "0Caf\xC3\xA9\r\n1Caf\xE9\r\n0na\xC3\xAFve\r\n",
                 0,
                 {{u"Café"_qs, false}, {u"Café"_qs, true}, {u"naïve"_qs, false}},
                 "0Caf\xC3\xA9\r\n1Caf\xC3\xA9\r\n0na\xC3\xAFve\r\n",
                 {}},
        FileCase{"utf-16 little-endian with its mark",
                 QByteArray("\xFF\xFE"
                            "1\0M\0i\0l\0k\0\r\0\n\0"
                            "0\0\xE9\0\r\0\n\0",
                            24),
                 0,
                 {{"Milk", true}, {u"é"_qs, false}},
                 "1Milk\r\n0\xC3\xA9\r\n",
                 {}},
        FileCase{"utf-16 big-endian with its mark",
                 QByteArray("\xFE\xFF\0"
                            "0\0T\0"
                            "e\0a\0\r\0\n",
                            14),
                 0,
                 {{"Tea", false}},
                 "0Tea\r\n",
                 {}},
        FileCase{"utf-16 that is none",
                 QByteArray("\xFF\xFE"
                            "0\0a\0\x00\xD8",
                            8),
                 0,
                 {},
                 {},
                 "not the UTF-16 text its byte-order mark announces"},
        // Written by hand without flags: every letter stays, unchecked; the
        // save gives each line its flag.
        FileCase{"lines without their flag",
                 "Bread\r\n1Milk\r\n Eggs\r\n",
                 0,
                 {{"Bread", false}, {"Milk", true}, {" Eggs", false}},
                 "0Bread\r\n1Milk\r\n0 Eggs\r\n",
                 {}},
        FileCase{"a caption of a million characters",
                 "0" + kHugeCaption.toLatin1() + "\r\n",
                 0,
                 {{kHugeCaption, false}},
                 kSame,
                 {}},
        FileCase{"every byte",
                 everyByte() + "\r\n",
                 0,
                 {{everyByteAsText(), false}},
                 "0" + everyByteAsText().toUtf8() + "\r\n",
                 {}},
        FileCase{"a sparse file of 10 GB", "0a\r\n", qint64(10) << 30, {}, {}, "larger than 256 MB"},
        FileCase{"just above the limit", "0a\r\n", kMaxDocumentBytes + 1, {}, {}, "larger than 256 MB"}),
    [](const auto& row) { return describedName(row.param.name); });

// A binary file (here the start of an executable and random bytes) reads
// as lines of characters, and what is saved of it reads back the same.
TEST(DocumentFiles, BinaryFilesReadAndSaveStably)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.tkr");
    QByteArray binary("\x7F"
                      "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0\x01\0\0\0\x10\x10\0\0\0\0\0\0\r\n\n\r",
                      36);
    quint32 seed = 7;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        binary += char(seed >> 24);
    }
    writeBytes(path, binary);
    const Items items = itemsOf(readDocumentTexts(path));
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].caption,
              withNul(u"\u007FELF\u0002\u0001\u0001\0\0\0\0\0\0\0\0\0\u0003\0>\0\u0001\0\0\0\u0010\u0010\0\0\0\0\0\0",
                      32));
    writeDocument(path, items);
    const QByteArray saved = readBytes(path);
    EXPECT_TRUE(itemsOf(readDocumentTexts(path)) == items);
    writeDocument(path, itemsOf(readDocumentTexts(path)));
    EXPECT_TRUE(readBytes(path) == saved) << "a second save changed the file";
}

} // namespace
