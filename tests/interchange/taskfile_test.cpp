// Files of task lines: what each format writes byte for byte, and that it
// reads back with its marks and non-ASCII captions.
#include "QtPrinters.h"
#include "Raised.h"
#include "TestFiles.h"
#include "core/Exceptions.h"
#include "interchange/TaskFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks task files on a real disk: the exact bytes written, the decoding of what is read, and the
// errors raised when reading or writing fails. The write helper passes a list to writeTaskFile,
// and the tests read the result back as raw bytes and as tasks. Each test works in temporary
// folders of its own, so none relies on files another left behind. The items here mix accented,
// Cyrillic and Japanese captions, an emoji outside the 16-bit range and a caption with leading
// blanks.
const std::vector<TaskLine> kItems{
    {u"Crème brûlée"_qs, true},
    {u"Пельмени"_qs, false},
    {u"寿司 🍣"_qs, true},
    {"  two blanks before", false},
};

void write(const QString& path, TaskFormat format, const std::vector<TaskLine>& items)
{
    // writeTaskFile takes a count and a function that gives the item at an index, not a list, so
    // the vector is adapted here.
    writeTaskFile(path, format, qsizetype(items.size()), [&items](qsizetype i) {
        return TaskItem{items[std::size_t(i)].caption, items[std::size_t(i)].checked};
    });
}

TEST(TaskFile, EachFormatIsWrittenInUtf8WithCrLfAndReadsBack)
{
    // The byte strings are cut before the last "e" of the first caption because a hex escape takes
    // in every hex digit after it: \xA9e would be read as one escape too large for a char.
    struct Case {
        TaskFormat format;
        const char* bytes;
        bool marksKept;
    } cases[] = {
        {TaskFormat::Markdown,
         "- [x] Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
         "e\r\n- [ ] \xD0\x9F\xD0\xB5\xD0\xBB\xD1\x8C\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB8\r\n"
         "- [x] \xE5\xAF\xBF\xE5\x8F\xB8 \xF0\x9F\x8D\xA3\r\n- [ ]   two blanks before\r\n",
         true},
        {TaskFormat::TodoTxt,
         "x Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
         "e\r\n\xD0\x9F\xD0\xB5\xD0\xBB\xD1\x8C\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB8\r\n"
         "x \xE5\xAF\xBF\xE5\x8F\xB8 \xF0\x9F\x8D\xA3\r\n  two blanks before\r\n",
         true},
        {TaskFormat::Plain,
         "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
         "e\r\n\xD0\x9F\xD0\xB5\xD0\xBB\xD1\x8C\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB8\r\n"
         "\xE5\xAF\xBF\xE5\x8F\xB8 \xF0\x9F\x8D\xA3\r\n  two blanks before\r\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        QTemporaryDir dir;
        const QString path = dir.filePath("list.txt");
        write(path, c.format, kItems);
        EXPECT_EQ(readBytes(path), QByteArray(c.bytes));
        std::vector<TaskLine> expected = kItems;
        // Plain writes no marks, so "Crème brûlée" goes out checked and is expected back
        // unchecked; the other two formats keep the mark.
        for (TaskLine& t : expected)
            t.checked = t.checked && c.marksKept;
        EXPECT_EQ(readTaskFile(path), expected);
    }
}

TEST(TaskFile, ReadsWindows1252LinesAndUtf16)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.txt");
    // The two lines need different decoding within one file. \xE9 before the line end is not valid
    // UTF-8 and is read as Windows-1252, while \xC3\xA9 in the next line is valid UTF-8; both give
    // "é".
    writeBytes(path, "- [x] Caf\xE9\r\nx Caf\xC3\xA9 2\r\n");
    EXPECT_EQ(readTaskFile(path), (std::vector<TaskLine>{{u"Café"_qs, true}, {u"Café 2"_qs, true}}));
    // Little-endian UTF-16 with its byte order mark: 2 bytes, then 7 characters of 2 bytes, 16 in
    // all. The length is given because the text holds zero bytes and would otherwise end at the
    // first.
    writeBytes(path, QByteArray("\xFF\xFE-\0 \0[\0 \0]\0 \0\xE9\0", 16));
    EXPECT_EQ(readTaskFile(path), (std::vector<TaskLine>{{u"é"_qs, false}}));
}

TEST(TaskFile, AFileThatCannotBeReadRaisesAndAFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    // Keeps the part of the message before the first colon, the error's kind; a text without a
    // colon stays whole.
    const auto kind = [](const std::string& what) { return what.substr(0, what.find(':')); };
    EXPECT_EQ(kind(raised([&] { readTaskFile(dir.filePath("missing.md")); })), "EFOpenError");
    // A folder exists but cannot be opened as a file, and gives the same kind of error as a
    // missing path.
    EXPECT_EQ(kind(raised([&] { readTaskFile(dir.path()); })), "EFOpenError");
    // On a full disk the old file stays as it was.
    const std::string outcome = onFullDisk(4096, [&] {
        QTemporaryDir full;
        const QString target = full.filePath("big.md");
        writeBytes(target, "- [ ] old\r\n");
        // As Markdown this list takes 2000 × (6 + 200 + 2) = 416,000 bytes, so the disk fills up
        // during the write although the short old file still fitted.
        std::vector<TaskLine> many(2000, TaskLine{QString(200, u'a'), false});
        const std::string what = kind(raised([&] { write(target, TaskFormat::Markdown, many); }));
        return what + (readBytes(target) == "- [ ] old\r\n" ? " kept" : " lost");
    });
    EXPECT_EQ(outcome, "EWriteError kept");
}

} // namespace
