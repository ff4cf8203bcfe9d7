// Reading text files into lines and writing them back.
#include "ParamName.h"
#include "Raised.h"
#include "TestFiles.h"
#include "storage/TextFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <grp.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One row: text and the lines it must split into. The text runs up to its terminating NUL, so a
// row cannot hold a NUL character itself; DecodeTable covers that.
struct SplitCase {
    const char16_t* text;
    QStringList lines;
};

class SplitLinesTable : public ::testing::TestWithParam<SplitCase> {};

// The text spelled out: "a\r\nb" gives "a_CR_LF_b".
std::string spelledName(const QString& text)
{
    // The result becomes part of a test name, where googletest takes only ASCII letters, digits
    // and underscores, and no name twice in a suite. " a \t" gives "Space_a_Space_Tab".
    std::string name;
    for (const QChar c : text) {
        if (!name.empty())
            name += '_';
        switch (c.unicode()) {
        case u'\r':
            name += "CR";
            break;
        case u'\n':
            name += "LF";
            break;
        case u'\t':
            name += "Tab";
            break;
        case u' ':
            name += "Space";
            break;
        case 0xFEFF:
            name += "BOM";
            break;
        default:
            // isLetterOrNumber also accepts letters such as é, so the second condition keeps the
            // name ASCII; everything else becomes an underscore.
            name += c.isLetterOrNumber() && c.unicode() < 0x80 ? char(c.unicode()) : '_';
        }
    }
    // An empty test name is not valid, and the row with the empty text would produce one.
    return name.empty() ? std::string("Empty") : name;
}

// Text in memory and files on disk are split by separate code; both must agree.
TEST_P(SplitLinesTable, Splits)
{
    const QString text = QString::fromUtf16(GetParam().text);
    EXPECT_EQ(splitLines(text), GetParam().lines) << "text: " << text.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    // The same text goes through the file as UTF-8, so a failure marked "file:" while "text:"
    // passes points to the reader and not to the splitting rule.
    writeBytes(path, text.toUtf8());
    EXPECT_EQ(readLines(path), GetParam().lines) << "file: " << text.toStdString();
}

// A line end closes a line and does not open another: "a" and "a\r\n" both give one line, and
// "\r\n" alone gives one empty line. Only CR followed by LF counts as one end. In "a\n\rb" the LF
// closes "a", the CR closes an empty line, and "b" follows. In "a\r\r\nb" the first CR stands
// alone and the second pairs with the LF, again leaving an empty line between.
INSTANTIATE_TEST_SUITE_P(LineEnds, SplitLinesTable,
                         ::testing::Values(SplitCase{u"", {}}, SplitCase{u"a", {"a"}}, SplitCase{u"a\r\n", {"a"}},
                                           SplitCase{u"a\r\nb", {"a", "b"}}, SplitCase{u"a\r\nb\r\n", {"a", "b"}},
                                           SplitCase{u"a\rb\nc", {"a", "b", "c"}}, SplitCase{u"a\n\rb", {"a", "", "b"}},
                                           SplitCase{u"a\r\r\nb", {"a", "", "b"}}, SplitCase{u"\r\n", {""}},
                                           SplitCase{u"\n\n", {"", ""}}, SplitCase{u"\r", {""}},
                                           SplitCase{u" a \t", {" a \t"}},
                                           // Byte-order marks after the first one are characters, also at a line start.
                                           SplitCase{u"a\r\n\uFEFF\uFEFFb", {"a", QString(2, QChar(0xFEFF)) + "b"}}),
                         [](const auto& row) { return spelledName(QString::fromUtf16(row.param.text)); });

// One row: raw bytes and the text they must decode to. Bytes that contain NUL need the QByteArray
// constructor with a length, as the plain literal would end at the first NUL.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    std::optional<QString> text; // nothing: refused
};

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

// The text decoded whole, and the file read line by line in small pieces, agree.
TEST_P(DecodeTable, Decodes)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(decodeText(c.bytes), c.text) << c.name;
    // QBuffer wants a pointer to a byte array it may change, and the parameter is const, hence the
    // copy.
    QByteArray bytes = c.bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    // The 4 makes the pieces tiny, so that even short rows cross a border: in "Caf\xC3\xA9" the
    // first four bytes end with \xC3 and its second byte comes in the next piece. For refused rows
    // only the first 29 characters, "EFOpenError: Cannot open file", are compared; the reason
    // after them is left open.
    if (c.text)
        EXPECT_EQ(readLines(device, 4), splitLines(*c.text)) << c.name;
    else
        EXPECT_EQ(raised([&] { readLines(device, 4); }).substr(0, 29), "EFOpenError: Cannot open file") << c.name;
    // The reader that hands ASCII lines over as bytes reads the same.
    QBuffer again(&bytes);
    // The first buffer has been read already, so the second reader gets its own, starting at the
    // first byte.
    again.open(QIODevice::ReadOnly);
    QStringList texts;
    const auto read = [&] {
        // The view may hold 8-bit or UTF-16 text. toString turns either into a QString with its
        // own data, so the list does not depend on how long the view stays valid.
        readLineTexts(
            again, [&texts](QAnyStringView line) { texts << line.toString(); }, 4);
    };
    if (c.text) {
        read();
        EXPECT_EQ(texts, splitLines(*c.text)) << c.name;
    } else {
        EXPECT_EQ(raised(read).substr(0, 29), "EFOpenError: Cannot open file") << c.name;
    }
}

// Bytes that are not valid UTF-8 are taken as Windows-1252: a cut sequence "ab\xC3" gives "abÃ",
// and the overlong \xC0\xAF gives "À¯". The five bytes undefined there keep their number as code
// point. UTF-16 has no such fallback: half a unit or a lone surrogate refuses the whole input.
// Some literals are split on purpose, because a hex escape swallows the hex digits after it
// ("\xBF" before "a") and "\0" before "1" would read as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeTable,
    ::testing::Values(
        DecodeCase{"ascii", "Milk", u"Milk"_qs}, DecodeCase{"ascii to the last code", "a\x7F\x01", u"a\x7F\x01"_qs},
        DecodeCase{"long ascii, then one byte above", "abcdefghijklmnop\x80q\r\nabcdefghijklmnopq",
                   u"abcdefghijklmnop€q\r\nabcdefghijklmnopq"_qs},
        DecodeCase{"utf-8",
                   "Gr\xC3\xBC\xC3\x9F"
                   "e \xE2\x82\xAC",
                   u"Grüße €"_qs},
        DecodeCase{"utf-8 with BOM", "\xEF\xBB\xBFtea", u"tea"_qs}, DecodeCase{"cp1252 euro", "\x80", u"€"_qs},
        DecodeCase{"cp1252 text", "Caf\xE9 \x93q\x94 \x9F", u"Café “q” Ÿ"_qs},
        DecodeCase{"cp1252 undefined bytes", QByteArray("\x81\x8D\x8F\x90\x9D", 5),
                   u"\u0081\u008D\u008F\u0090\u009D"_qs},
        DecodeCase{"truncated sequence", "ab\xC3", u"abÃ"_qs}, DecodeCase{"overlong slash", "\xC0\xAF", u"À¯"_qs},
        DecodeCase{"encoded surrogate", "\xED\xA0\x80", u"í\u00A0€"_qs},
        // Each line is decoded on its own: one bad byte makes its own line
        // Windows-1252, not the file's other lines.
        DecodeCase{"mixed in a line", "\xEF\xBB\xBF\xC3\xA9\xE9", u"Ã©é"_qs},
        DecodeCase{"mixed lines", "Caf\xC3\xA9\r\nCaf\xE9\nCaf\xC3\xA9\r", u"Café\r\nCafé\nCafé\r"_qs},
        DecodeCase{"bom then a cp1252 line",
                   "\xEF\xBB\xBF"
                   "a\r\n\xE9",
                   u"a\r\né"_qs},
        DecodeCase{"nul kept", QByteArray("a\0b\r\n\0\xE9", 7), QString::fromUtf16(u"a\0b\r\n\0é", 7)},
        DecodeCase{"utf-16 le",
                   QByteArray("\xFF\xFE"
                              "0\0C\0\xE9\0\r\0\n\0"
                              "1\0\x3D\xD8\x00\xDE",
                              18),
                   u"0Cé\r\n1\U0001F600"_qs},
        DecodeCase{"utf-16 be",
                   QByteArray("\xFE\xFF\0"
                              "0\0"
                              "a\0\n\0\0",
                              10),
                   QString::fromUtf16(u"0a\n\0", 4)},
        DecodeCase{"utf-16 bom alone", "\xFF\xFE", u""_qs},
        DecodeCase{"utf-16 odd length",
                   QByteArray("\xFF\xFE"
                              "a\0b",
                              5),
                   std::nullopt},
        DecodeCase{"utf-16 lone high surrogate",
                   QByteArray("\xFF\xFE"
                              "\x3D\xD8"
                              "a\0",
                              6),
                   std::nullopt},
        DecodeCase{"utf-16 lone low surrogate",
                   QByteArray("\xFF\xFE"
                              "\x00\xDE",
                              4),
                   std::nullopt}),
    [](const auto& row) { return describedName(row.param.name); });

// googletest builds a new fixture for each test, so each starts with an empty folder of its own,
// which is removed with its contents afterwards.
class TextFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(TextFileTest, ReadsMixedLineEnds)
{
    writeBytes(path("a.txt"), "one\r\ntwo\rthree\nfour");
    EXPECT_EQ(readLines(path("a.txt")), QStringList({"one", "two", "three", "four"}));
}

TEST_F(TextFileTest, NulIsACharacterLikeAnyOther)
{
    // The 20 is the full length with the NUL counted. The \xFF turns only the middle line into
    // Windows-1252, where it is ÿ; that line must come back with all 8 characters, not cut at the
    // NUL.
    writeBytes(path("a.txt"), QByteArray("1a\r\n0b\0junk\xFF\r\nmore\r\n", 20));
    EXPECT_EQ(readLines(path("a.txt")), QStringList({"1a", QString::fromUtf16(u"0b\0junkÿ", 8), "more"}));
}

TEST_F(TextFileTest, EmptyFileHasNoLines)
{
    // Zero bytes give no line at all, unlike a lone line end, which gives one empty line.
    writeBytes(path("a.txt"), "");
    EXPECT_TRUE(readLines(path("a.txt")).isEmpty());
}

TEST_F(TextFileTest, ReadFailuresSayWhichFileAndWhy)
{
    const QString missing = path("gone.txt");
    EXPECT_EQ(raised([&] { readLines(missing); }),
              "EFOpenError: Cannot open file " + missing.toStdString() + " (no such file)");
    // Here the folder is missing too, not just the file; the message is the same.
    const QString vanished = path("sub/x.txt");
    EXPECT_EQ(raised([&] { readLines(vanished); }),
              "EFOpenError: Cannot open file " + vanished.toStdString() + " (no such file)");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const QString folder = path("folder");
    EXPECT_EQ(raised([&] { readLines(folder); }),
              "EFOpenError: Cannot open file " + folder.toStdString() + " (is a folder)");
    writeBytes(path("file"), "x");
    // A regular file used as a folder is a different failure from a missing one, and the message
    // has to tell them apart.
    const QString underFile = path("file/x.txt");
    EXPECT_EQ(raised([&] { readLines(underFile); }),
              "EFOpenError: Cannot open file " + underFile.toStdString() + " (a part of its path is not a folder)");
    // A pipe is refused without waiting for a writer; a device without reading it.
    const QString fifo = path("fifo");
    // Opening a pipe for reading normally blocks until someone opens it for writing, and /dev/zero
    // never ends. A reader that lost these checks would hang here instead of failing.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(raised([&] { readLines(fifo); }),
              "EFOpenError: Cannot open file " + fifo.toStdString() + " (is a named pipe, not a file)");
    EXPECT_EQ(raised([&] { readLines("/dev/zero"); }),
              "EFOpenError: Cannot open file /dev/zero (is a device, not a file)");
}

TEST_F(TextFileTest, FilesAboveTheLimitAreRefusedUnread)
{
    writeBytes(path("a.txt"), "0123456789");
    int lines = 0;
    const auto count = [&lines](QString&&) { ++lines; };
    // The limit is inclusive: the 10 bytes are refused at 9 and read at 10. The counter staying at
    // 0 shows that the refusal comes before the first line is handed over.
    EXPECT_EQ(raised([&] { readLines(path("a.txt"), count, 9); }),
              "EFOpenError: Cannot open file " + path("a.txt").toStdString() + " (larger than 9 bytes)");
    EXPECT_EQ(lines, 0);
    readLines(path("a.txt"), count, 10);
    EXPECT_EQ(lines, 1);
}

TEST_F(TextFileTest, UnreadableFileSaysCannotOpenFile)
{
    const QString file = path("secret.txt");
    writeBytes(file, "x\r\n");
    // Others may pass through the folder, so a process running as another user reaches the file,
    // and the refusal comes from the file's own mode rather than from the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    QFile::setPermissions(file, QFile::Permissions());
    const std::string result = inChild([&] { return raised([&] { readLines(file); }); }, true);
    EXPECT_EQ(result, "EFOpenError: Cannot open file " + file.toStdString() + " (permission denied)");
}

TEST_F(TextFileTest, LargeFilesReadLikeTextInMemory)
{
    // Files are read in pieces: line ends, characters and invalid bytes
    // around the piece borders (at any power of two up to some MiB) must
    // not change the result.
    QByteArray big;
    for (int i = 0; big.size() < (3 << 20); ++i)
        big += QByteArray("line ") + QByteArray::number(i) + (i % 3 ? "\r\n" : i % 2 ? "\n" : "\r");
    big += QByteArray(1500000, 'x') + "\r\n"; // a line longer than a piece

    // One disturbance: the bytes to insert and the offset in the big text where they go.
    struct Variant {
        const char* name;
        qsizetype at;
        QByteArray insert;
    };
    // Offsets count from 0, so (1 << 20) - 1 is the last byte of the first MiB. "crlf split" puts
    // the CR there and the LF at the start of the next, which must still be one line end. "utf-8
    // split later" leaves two of its four bytes on each side of 2 MiB. The late invalid byte may
    // change only its own line, and a byte-order mark inside the file stays a character.
    const Variant variants[] = {
        {"crlf split", (1 << 20) - 1, "\r\n"},          {"lone cr at border", (1 << 20) - 1, "\r"},
        {"utf-8 split", (1 << 20) - 1, "\xE2\x82\xAC"}, {"utf-8 split later", (2 << 20) - 2, "\xF0\x9F\x98\x80"},
        {"invalid byte late", (2 << 20) + 7, "\x80"},   {"bom inside", (1 << 20), "\r\n\xEF\xBB\xBFx"},
    };
    for (const Variant& v : variants) {
        QByteArray bytes = big;
        bytes.insert(v.at, v.insert);
        writeBytes(path("big.txt"), bytes);
        // The expected lines come from decoding and splitting the whole text in memory, with no
        // pieces involved.
        const QStringList expected = splitLines(decodeText(bytes).value());
        const QStringList actual = readLines(path("big.txt"));
        EXPECT_EQ(actual.size(), expected.size()) << v.name;
        // The lists are compared inside EXPECT_TRUE to keep their many lines out of a failure
        // message; the sizes above give the first hint.
        EXPECT_TRUE(actual == expected) << v.name;
        QFile file(path("big.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList texts;
        // No piece size is passed here, unlike the 4 in DecodeTable, so the borders fall where
        // they do in normal use.
        readLineTexts(file, [&texts](QAnyStringView line) { texts << line.toString(); });
        EXPECT_TRUE(texts == expected) << v.name;
    }
}

TEST_F(TextFileTest, WritesUtf8WithCrLfAfterEveryLine)
{
    writeLines(path("a.txt"), {"Milk", "", "Grüße €"});
    EXPECT_EQ(readBytes(path("a.txt")), QByteArray("Milk\r\n\r\nGr\xC3\xBC\xC3\x9F"
                                                   "e \xE2\x82\xAC\r\n"));
    // Writing no lines over an existing file must leave it empty, not keep the old text.
    writeLines(path("a.txt"), {});
    EXPECT_EQ(readBytes(path("a.txt")), QByteArray());
}

TEST_F(TextFileTest, LargeFileRoundTrip)
{
    // Several write chunks, with multi-byte characters across their borders.
    QStringList lines;
    // The lines encode to 4,688,890 bytes: 18 bytes each besides the number, line end included, as
    // ä, ö and ü take two bytes and € takes three.
    for (int i = 0; i < 200000; ++i)
        lines.append(QStringLiteral("line %1 äöü €").arg(i));
    writeLines(path("big.txt"), lines);
    // The bytes are checked before reading back, since a writer and reader with matching mistakes
    // would pass the round trip alone.
    EXPECT_EQ(readBytes(path("big.txt")), encodeLines(lines));
    EXPECT_EQ(readLines(path("big.txt")), lines);
}

TEST_F(TextFileTest, ReadOnlyFolderSaysCannotCreateFile)
{
    const QString file = path("doc.txt");
    writeBytes(file, "old\r\n");
    // No one may write to the folder, so no file can be created in it. The file's own mode is left
    // as it was made; InPlaceTable covers a file that everyone may write.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const std::string result = inChild([&] { return raised([&] { writeLines(file, {"new"}); }); }, true);
    // Write permission has to come back, or the temporary folder could not delete its contents at
    // the end.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(result, "EFCreateError: Cannot create file " + file.toStdString() + " (permission denied)");
    EXPECT_EQ(readBytes(file), QByteArray("old\r\n"));
}

TEST_F(TextFileTest, SmallFileOnAFullDiskLeavesTheOldFileAsItWas)
{
    // Far below any write buffer: the failure has to be seen all the same.
    const QString file = path("doc.txt");
    const QByteArray old = "1kept\r\n0as it was\r\n";
    writeBytes(file, old);
    // The three lines need 7 + 8 + 6 = 21 bytes with their line ends, so 16 is too little. Keep
    // the limit below that sum when changing the lines.
    const std::string result = onFullDisk(16, [&] {
        return raised([&] { writeLines(file, {"1Milk", "0Bread", "1Tea"}); });
    });
    EXPECT_EQ(result, "EWriteError: Stream write error (" + file.toStdString() + ": file too large)");
    EXPECT_EQ(readBytes(file), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.txt"}) << "temporary file left behind";
}

// One row: the lines to write over the old file, the size limit in bytes, the expected exception
// text (empty when none may come) and whether the new lines must be in the file afterwards.
struct InPlaceCase {
    const char* name;
    QStringList lines;
    qint64 fileSizeLimit; // 0: none
    std::string raised;   // FILE stands for the file's path
    bool replaced;
};

class InPlaceTable : public ::testing::TestWithParam<InPlaceCase> {};

// A writable file in a folder that takes no new file (a shared folder): the
// file is rewritten where it is, and a full disk still leaves it as it was.
TEST_P(InPlaceTable, WritableFileInAReadOnlyFolder)
{
    const InPlaceCase& c = GetParam();
    // This suite does not derive from TextFileTest, so it makes its own folder.
    QTemporaryDir dir;
    // QFile::Permissions has one hex digit each for owner, user, group and other, so 0x7755
    // corresponds to mode 755; an octal number would set other bits.
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
    const QString folder = dir.filePath("shared");
    ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
    const QString file = folder + "/doc.txt";
    const QByteArray old = "0a line of some length\r\n1another\r\n";
    writeBytes(file, old);
    // Everyone may write the file, but no one may add to the folder. The folder is closed last
    // because the file has to be created in it first.
    QFile::setPermissions(file, QFile::Permissions(0x6666));
    QFile::setPermissions(folder, QFile::Permissions(0x5555));
    const std::string result = inChild([&] {
        // By default this signal ends the process at the first write past the limit. Ignored, the
        // write fails with an error instead, which becomes the "file too large" message.
        signal(SIGXFSZ, SIG_IGN);
        if (c.fileSizeLimit > 0) {
            // An ordinary process cannot raise a hard limit again, so it is set inside inChild and
            // not in the test body.
            const rlimit limit{rlim_t(c.fileSizeLimit), rlim_t(c.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return std::string("setrlimit failed");
        }
        return raised([&] { writeLines(file, c.lines); });
    });
    // Reopened so that the temporary folder can be removed.
    QFile::setPermissions(folder, QFile::Permissions(0x7755));
    // The path is known only at run time, so it replaces the placeholder here. Rows that expect no
    // exception have none and stay empty.
    std::string raised = c.raised;
    if (const auto at = raised.find("FILE"); at != std::string::npos)
        raised.replace(at, 4, file.toStdString());
    EXPECT_EQ(result, raised) << c.name;
    EXPECT_EQ(readBytes(file), c.replaced ? encodeLines(c.lines) : old) << c.name;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"doc.txt"}) << c.name;
}

// The old file has 34 bytes. "shorter" writes 4 and "empty" none, so the old tail must be cut off.
// The longer text has 52 bytes: a limit of 40 lets the old content fit but not the new, so the
// failure comes while the file grows and the old 34 bytes must still be there.
INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceTable,
    ::testing::Values(InPlaceCase{"shorter", {"1x"}, 0, "", true}, InPlaceCase{"empty", {}, 0, "", true},
                      InPlaceCase{"longer", {"0a line of some length", "1another", "0and a third one"}, 0, "", true},
                      InPlaceCase{"longer on a full disk",
                                  {"0a line of some length", "1another", "0and a third one"},
                                  40,
                                  "EWriteError: Stream write error (FILE: file too large)",
                                  false}),
    [](const auto& row) {
        // The row names contain spaces, which test names may not.
        std::string name = row.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST_F(TextFileTest, FullDiskLeavesTheOldFileAsItWas)
{
    const QString file = path("doc.txt");
    const QByteArray old = "1kept\r\n0as it was\r\n";
    writeBytes(file, old);
    QStringList lines;
    // These lines take 388,890 bytes, far more than the 64 KiB limit, so the first part can be
    // written before the failure. That partial text must not end up in doc.txt.
    for (int i = 0; i < 20000; ++i)
        lines.append(QStringLiteral("0item number %1").arg(i));

    // A file-size limit makes every write past 64 KiB fail as on a full disk.
    const std::string result = inChild(
        [&] {
            // Without this the process would be killed at the limit and there would be no
            // exception text to compare.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 * 1024, 64 * 1024};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return std::string("setrlimit failed");
            return raised([&] { writeLines(file, lines); });
        },
        false);

    EXPECT_EQ(result, "EWriteError: Stream write error (" + file.toStdString() + ": file too large)");
    EXPECT_EQ(readBytes(file), old);
    // The name list shows that a failed save leaves no second file beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.txt"}) << "temporary file left behind";
}

} // namespace
