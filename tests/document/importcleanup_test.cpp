// Which lines of a text file become checklist items, the refusals, and the
// folder the import dialog opens in next.
#include "ParamName.h"
#include "TestFiles.h"
#include "core/Exceptions.h"
#include "document/ImportCleanup.h"
#include "document/ImportReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the text file import in stages: cleaning up lines already split, reading and splitting
// real files, wording the refusals, and finding the folder of a path. Both tables turn an
// ImportResult into one short string, so items, refusals and line numbers are compared the same
// way. The limits are tested right at their edges: after trimming, an item needs at least 2
// characters and may have at most 127. Lines of a given length come from the helper here.
QString letters(qsizetype n, QChar c = u'x') { return QString(n, c); }

// The result as one readable string: "items: a|b", "empty", "one line", "line 4".
std::string describe(const ImportResult& r)
{
    switch (r.outcome) {
    case ImportOutcome::Items:
        // An Items result with nothing left gives "items: ", which stays distinct from "empty",
        // the outcome for a file without lines.
        return "items: " + r.items.join(u'|').toStdString();
    case ImportOutcome::Empty:
        return "empty";
    case ImportOutcome::OneLine:
        return "one line";
    case ImportOutcome::LineTooLong:
        // Line numbers count from 1 and include dropped lines.
        return "line " + std::to_string(r.line);
    }
    // Reached only if the outcome is none of the four values above.
    return "?";
}

struct LinesCase {
    const char* name;
    // Lines as they are after splitting, without their line ends.
    QStringList lines;
    std::string result;
};

class CleanUpTable : public ::testing::TestWithParam<LinesCase> {};

TEST_P(CleanUpTable, KeepsDropsOrRefuses)
{
    EXPECT_EQ(describe(cleanUpImport(GetParam().lines)), GetParam().result) << GetParam().name;
}

// The longest accepted line and the shortest refused one.
const QString k127 = letters(127);
const QString k128 = letters(128);

INSTANTIATE_TEST_SUITE_P(
    Lines, CleanUpTable,
    ::testing::Values(
        LinesCase{"no lines", {}, "empty"}, LinesCase{"one line", {"Milk"}, "one line"},
        LinesCase{"one blank line", {""}, "one line"},
        LinesCase{"one line and a blank one", {"Milk", ""}, "items: Milk"},
        LinesCase{"two blank lines", {"", ""}, "items: "},
        LinesCase{"a letter, then two letters", {"a", "ab"}, "items: ab"},
        LinesCase{"file order, the last line included", {"zz", "aa", "mm"}, "items: zz|aa|mm"},
        LinesCase{"duplicates stay", {"same", " same\t"}, "items: same|same"},
        LinesCase{"blanks anywhere", {"", "one", "", "", "two", " \t ", ""}, "items: one|two"},
        LinesCase{"trimmed of blanks and control characters",
                  {QString("\t\x01 in  side \x1f\x7f"), QString("\x0b"
                                                                "bb\x0c")},
                  "items: in  side \x1f\x7f|bb"},
        LinesCase{"a letter between blanks is dropped", {"   x   ", "ok"}, "items: ok"},
        LinesCase{"127 after trimming", {k127, "ok"}, "items: " + k127.toStdString() + "|ok"},
        LinesCase{"128 is refused", {"ok", k128}, "line 2"},
        LinesCase{"140 with 20 leading blanks",
                  {"ok", letters(20, u' ') + letters(120)},
                  "items: ok|" + letters(120).toStdString()},
        LinesCase{"127 between blanks", {"\t\t" + k127 + "   ", "ok"}, "items: " + k127.toStdString() + "|ok"},
        LinesCase{"its own number after dropped lines", {"", "a", " ", "ok", "", k128, k128}, "line 6"},
        LinesCase{"the first long line stops, later ones unread", {k128, "", "x"}, "line 1"},
        LinesCase{"a long last line", {"ok", "ok", k128}, "line 3"}),
    [](const auto& row) { return describedName(row.param.name); });

// Characters as a reader sees them, whatever the encoding of accents.
TEST(ImportCleanup, CountsCharactersAsTheReaderSeesThem)
{
    const QString composed = letters(127, QChar(0xE9));     // é as one code point
    // This string and the next hold 254 UTF-16 units for 127 visible characters, so counting units
    // would wrongly refuse them.
    const QString decomposed = u"e\u0301"_qs.repeated(127); // e + combining acute
    const QString astral = u"\U0001F600"_qs.repeated(127);  // two code units each
    const struct {
        const char* name;
        QString line;
        std::string result;
    } cases[] = {
        {"127 composed accents", composed, "items: " + composed.toStdString() + "|ok"},
        {"127 decomposed accents", decomposed, "items: " + decomposed.toStdString() + "|ok"},
        {"127 characters outside the basic plane", astral, "items: " + astral.toStdString() + "|ok"},
        {"128 decomposed accents", decomposed + u"e\u0301"_qs, "line 1"},
        {"one accented letter is too short", u"e\u0301"_qs, "items: ok"},
        {"one emoji is too short", u"\U0001F600"_qs, "items: ok"},
        {"two accented letters are enough", u"e\u0301e\u0301"_qs,
         "items: " + u"e\u0301e\u0301"_qs.toStdString() + "|ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(cleanUpImport({c.line, "ok"})), c.result) << c.name;
}

struct FileCase {
    const char* name;
    // As in any QByteArray made from a literal, content after a NUL is kept only when the length
    // is given.
    QByteArray bytes;
    std::string result;
};

class ReadImportTable : public ::testing::TestWithParam<FileCase> {};

// Goes through a real file, so decoding and line splitting are tested together with the clean-up.
TEST_P(ReadImportTable, ReadsByTheDocumentRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    writeBytes(path, GetParam().bytes);
    EXPECT_EQ(describe(readImport(path)), GetParam().result) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadImportTable,
    ::testing::Values(
        FileCase{"empty file", "", "empty"}, FileCase{"a final line end adds no line", "Milk\r\n", "one line"},
        FileCase{"one line and a blank one", "Milk\r\n\r\n", "items: Milk"},
        FileCase{"two blank lines", "\r\n\r\n", "items: "},
        FileCase{"cr lf, lone cr, lone lf, no final end", "aa\r\nbb\rcc\ndd", "items: aa|bb|cc|dd"},
        FileCase{"lf cr is two line ends", "aa\n\rbb\n\r" + QByteArray(128, 'x'), "line 5"},
        // A NUL is a character (of code 0, so trimmed at a line's ends).
        FileCase{"nul inside a line", QByteArray("aa\r\nbb\0cc\r\ndd\r\n", 14),
                 "items: aa|bb" + std::string(1, '\0') + "cc|dd"},
        FileCase{"nul opens the second line", QByteArray("aa\r\n\0bb\r\ncc\r\n", 13), "items: aa|bb|cc"},
        FileCase{"nul first", QByteArray("\0aa\r\nbb\r\n", 9), "items: aa|bb"},
        FileCase{"utf-8 accents",
                 "Gr\xC3\xBC\xC3\x9F"
                 "e\r\nCaf\xC3\xA9\r\n",
                 "items: Grüße|Café"},
        FileCase{"utf-8 with a byte-order mark",
                 "\xEF\xBB\xBF"
                 "aa\r\nbb\r\n",
                 "items: aa|bb"},
        FileCase{"windows-1252",
                 "Caf\xE9\r\n\x80"
                 "5\r\n",
                 "items: Café|€5"},
        FileCase{"invalid utf-8 reads as windows-1252", "\xC3\xA9t\xE9\r\nok\r\n", "items: Ã©té|ok"},
        FileCase{"127 accented letters in utf-8", "ok\r\n" + QByteArray("\xC3\xA9").repeated(127) + "\r\n",
                 "items: ok|" + letters(127, QChar(0xE9)).toStdString()},
        FileCase{"127 accented letters in windows-1252", "ok\r\n" + QByteArray(127, '\xE9') + "\r\n",
                 "items: ok|" + letters(127, QChar(0xE9)).toStdString()},
        FileCase{"128 accented letters in utf-8", "ok\r\n" + QByteArray("\xC3\xA9").repeated(128), "line 2"}),
    [](const auto& row) { return describedName(row.param.name); });

TEST(ImportCleanup, UnreadableFilesRaiseTheOpenError)
{
    QTemporaryDir dir;
    // A folder and a missing file must fail alike, with the same error type and wording.
    for (const QString& path : {dir.path(), dir.filePath("missing.txt")}) {
        try {
            readImport(path);
            // Reached only when readImport returns normally, which would otherwise let the test
            // pass without any error raised.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + path);
        }
    }
}

// An Items result gives an empty text, meaning no refusal. The last check matters because text put
// in by QString::arg is searched again by a following arg call, so a "%1" inside the path could be
// replaced by mistake.
TEST(ImportCleanup, RefusalTexts)
{
    const QString path = "/home/a b/list.txt";
    const struct {
        ImportResult result;
        QString message;
    } cases[] = {
        {{ImportOutcome::Empty, {}, 0}, "The file /home/a b/list.txt is empty"},
        {{ImportOutcome::OneLine, {}, 0}, "The file /home/a b/list.txt is only has 1 line"},
        {{ImportOutcome::LineTooLong, {}, 12}, "Line 12 in file /home/a b/list.txt has more than 127 characters"},
        {{ImportOutcome::Items, {}, 0}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(importRefusal(c.result, path), c.message);
    // A path that looks like a placeholder is taken as it stands.
    EXPECT_EQ(importRefusal({ImportOutcome::LineTooLong, {}, 3}, "/t/%1 %2.txt"),
              "Line 3 in file /t/%1 %2.txt has more than 127 characters");
}

TEST(ImportCleanup, FolderOfTheFile)
{
    // The slash before the name is dropped except at a root, where "/" and "C:/" need it to remain
    // roots. A path ending in a slash gives that folder itself, "C:shop.txt" keeps just its drive,
    // and a bare name gives an empty folder.
    const struct {
        QString file;
        QString folder;
    } cases[] = {
        {"/home/ann/lists/shop.txt", "/home/ann/lists"},
        {"/shop.txt", "/"},
        {"/home/ann/lists/", "/home/ann/lists"},
        {"C:/shop.txt", "C:/"},
        {"C:/lists/shop.txt", "C:/lists"},
        {"C:shop.txt", "C:"},
        {"shop.txt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(importFolder(c.file), c.folder) << c.file.toStdString();
}

} // namespace
