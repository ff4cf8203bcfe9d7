// The commands for scripts carried out on the file: what each writes, says
// and answers, and that a file is left as it was when a command fails.
#include "ParamName.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "scripting/ScriptOnFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Kind = ScriptCommand::Kind;

struct FileCase {
    // Written as plain words with spaces. GoogleTest takes no spaces in a test name, so the table
    // passes it through describedName.
    const char* name;
    // Each line is 1 for a checked item or 0 for an unchecked one, then the caption in UTF-8, then
    // CR LF.
    QByteArray before;
    Kind kind;
    QString text;
    // Equal to before in the rows where the command fails or has nothing to change.
    QByteArray after; // the file afterwards
    int exitCode;
    QString output;
    // A message can name the file, which lies in a new temporary folder each run, so only a fixed
    // part is given. An empty one means that nothing may be reported at all.
    QString error; // a part of it
};

class ScriptOnFileTable : public ::testing::TestWithParam<FileCase> {};

// Each row runs in a folder of its own, so rows cannot meet each other's list or lock. The file is
// compared byte by byte, which also pins the line ends and the encoding, and this happens for
// failed commands too.
TEST_P(ScriptOnFileTable, ChangesTheFileAsAskedOrLeavesItAndSaysWhy)
{
    const FileCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("list.tkr");
    writeBytes(path, c.before);
    ScriptCommand command;
    command.kind = c.kind;
    command.text = c.text;
    command.file = path;
    const ScriptOutcome outcome = runScriptOnFile(command);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.error.toStdString();
    EXPECT_EQ(outcome.output, c.output);
    if (c.error.isEmpty())
        EXPECT_EQ(outcome.error, "");
    else
        EXPECT_TRUE(outcome.error.contains(c.error)) << outcome.error.toStdString();
    EXPECT_EQ(readBytes(path), c.after);
    // The lock is gone with the command.
    EXPECT_FALSE(QFile::exists(scriptLockPath(path)));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptOnFileTable,
    ::testing::Values(
        // An alphabetical file stays alphabetical; a group order keeps its groups.
        FileCase{"add in alphabetical order", "0Apple\r\n0Milk\r\n", Kind::Add, "Bread",
                 "0Apple\r\n0Bread\r\n0Milk\r\n", 0, "", ""},
        FileCase{"add in checked first order", "1Milk\r\n0Apple\r\n0Tea\r\n", Kind::Add, "Bread",
                 "1Milk\r\n0Apple\r\n0Bread\r\n0Tea\r\n", 0, "", ""},
        FileCase{"add in unchecked first order", "0Tea\r\n1Apple\r\n1Milk\r\n", Kind::Add, "Bread",
                 "0Bread\r\n0Tea\r\n1Apple\r\n1Milk\r\n", 0, "", ""},
        FileCase{"add to a hand-made order goes last", "0b\r\n0c\r\n0a\r\n", Kind::Add, "Bread",
                 "0b\r\n0c\r\n0a\r\n0Bread\r\n", 0, "", ""},
        FileCase{"add non-ascii", "0Apple\r\n", Kind::Add, u"Crème 🍮"_qs,
                 "0Apple\r\n0Cr\xC3\xA8me \xF0\x9F\x8D\xAE\r\n", 0, "", ""},
        FileCase{"add a duplicate in another case", "0Milk\r\n", Kind::Add, "MILK", "0Milk\r\n", 1, "",
                 "tickora --add: an item called \"Milk\" is already in"},
        FileCase{"add without a caption", "0a\r\n", Kind::Add, "  ", "0a\r\n", 1, "",
                 "tickora --add: an item needs a caption"},
        FileCase{"add a caption of two lines", "0a\r\n", Kind::Add, "b\nc", "0a\r\n", 1, "", "TEXT holds a line end"},
        FileCase{"tick moves into its group", "1Tea\r\n0Apple\r\n0Milk\r\n", Kind::Tick, "Milk",
                 "1Milk\r\n1Tea\r\n0Apple\r\n", 0, "", ""},
        FileCase{"tick in alphabetical order stays", "0Apple\r\n0Milk\r\n", Kind::Tick, "Milk", "0Apple\r\n1Milk\r\n",
                 0, "", ""},
        FileCase{"tick another letter case", "0Apple\r\n0Milk\r\n", Kind::Tick, "milk", "0Apple\r\n1Milk\r\n", 0, "",
                 ""},
        FileCase{"tick the exact caption first", "0MILK\r\n0Milk\r\n", Kind::Tick, "Milk", "0MILK\r\n1Milk\r\n", 0, "",
                 ""},
        FileCase{"tick a caption two items hold in other cases", "0MILK\r\n0Milk\r\n", Kind::Tick, "milk",
                 "0MILK\r\n0Milk\r\n", 1, "", "no item called \"milk\""},
        FileCase{"tick what is ticked writes nothing", "1Milk\r\n", Kind::Tick, "Milk", "1Milk\r\n", 0, "", ""},
        FileCase{"untick in unchecked first order", "0Tea\r\n1Apple\r\n1Milk\r\n", Kind::Untick, "Milk",
                 "0Milk\r\n0Tea\r\n1Apple\r\n", 0, "", ""},
        FileCase{"untick in a hand-made order stays in place", "1b\r\n0c\r\n1a\r\n", Kind::Untick, "b",
                 "0b\r\n0c\r\n1a\r\n", 0, "", ""},
        FileCase{"remove", "0Apple\r\n1Bread\r\n0Milk\r\n", Kind::Remove, "Bread", "0Apple\r\n0Milk\r\n", 0, "", ""},
        FileCase{"remove the last one", "1Bread\r\n", Kind::Remove, "Bread", "", 0, "", ""},
        FileCase{"remove what is not there", "0Apple\r\n", Kind::Remove, "Pear", "0Apple\r\n", 1, "",
                 "tickora --remove: no item called \"Pear\" in"},
        FileCase{"list in the file's order", "1Milk\r\n0Apple\r\n", Kind::List, "", "1Milk\r\n0Apple\r\n", 0,
                 "[x] Milk\n[ ] Apple\n", ""},
        FileCase{"list a hand-made file as the program shows it", "0b\r\n1c\r\n0a\r\n", Kind::List, "",
                 "0b\r\n1c\r\n0a\r\n", 0, "[ ] a\n[ ] b\n[x] c\n", ""},
        FileCase{"list an empty file", "", Kind::List, "", "", 0, "", ""},
        FileCase{"export markdown", u"1Crème\r\n0Äpfel\r\n"_qs.toUtf8(), Kind::Export, "",
                 u"1Crème\r\n0Äpfel\r\n"_qs.toUtf8(), 0, u"- [x] Crème\n- [ ] Äpfel\n"_qs, ""}),
    [](const auto& row) { return describedName(row.param.name); });

// The four commands share one ScriptCommand and one path, so the rounds depend on each other: had
// one of them made the file, the later ones would find it and not fail.
TEST(ScriptOnFile, AddMakesAMissingFileTheOtherCommandsNeedIt)
{
    QTemporaryDir dir;
    ScriptCommand command;
    command.file = dir.filePath("new.tkr");
    for (Kind kind : {Kind::Tick, Kind::Remove, Kind::List, Kind::Export}) {
        command.kind = kind;
        command.text = "a";
        const ScriptOutcome outcome = runScriptOnFile(command);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.error.contains("Cannot open file")) << outcome.error.toStdString();
        EXPECT_FALSE(QFile::exists(command.file));
    }
    // The text is still the "a" set in the loop, which is why the new file holds "0a" and a line
    // end.
    command.kind = Kind::Add;
    EXPECT_EQ(runScriptOnFile(command).exitCode, 0);
    EXPECT_EQ(readBytes(command.file), "0a\r\n");
}

// A folder that takes no new file and a file that cannot be written: the
// command fails with its reason and the file stays as it was.
TEST(ScriptOnFile, AFileThatCannotBeWrittenIsLeftAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.tkr");
    writeBytes(path, "0a\r\n");
    QFile::setPermissions(path, QFile::Permissions(0x4444));
    // The folder has to be closed too: where a folder can be written, a read-only file in it can
    // still be replaced by renaming a new one over it. In QFile::Permissions the digits stand for
    // owner, user, group and others, with 4 for read, 2 for write and 1 for execute, so 5 still
    // lets the folder be entered.
    QFile::setPermissions(dir.path(), QFile::Permissions(0x5555));
    ScriptCommand command;
    command.kind = Kind::Add;
    command.text = "b";
    command.file = path;
    const std::string result = inChild([&] {
        const ScriptOutcome outcome = runScriptOnFile(command);
        // The command's result is folded into one string, the exit code and whether the message
        // holds the path, because a string is what inChild hands back.
        return std::to_string(outcome.exitCode) + (outcome.error.contains(path) ? " names the file" : " unnamed");
    });
    // Write access comes back before the checks, since QTemporaryDir cannot delete the file from a
    // folder that is closed to writing.
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7700));
    EXPECT_EQ(result, "1 names the file");
    EXPECT_EQ(readBytes(path), "0a\r\n");
}

} // namespace
