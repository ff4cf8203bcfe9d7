// The command line: which arguments ask for help or the version, which name
// the document, and the real program answering --help and --version without
// a display.
#include "ParamName.h"
#include "desktop/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Action = CommandLine::Action;

// Tests the command line at two levels. Tables and direct calls check how arguments become an
// action, a document, a script command or a message, without starting anything. The later tests
// run the built program through one helper that takes the display away, and compare its exit code,
// its output and the files it leaves behind. Those that change files work in a temporary folder of
// their own, and within a test the steps may build on the file an earlier step wrote.
std::string actionName(Action a)
{
    // There is no default branch, so a compiler that checks switches over enums can point out an
    // action added later without a word here.
    switch (a) {
    case Action::Run:
        return "run";
    case Action::Help:
        return "help";
    case Action::Version:
        return "version";
    case Action::Error:
        return "error";
    case Action::Merge:
        return "merge";
    case Action::Script:
        return "script";
    }
    return "?";
}

// One command line and what it should be read as. The document is empty when no checklist is to be
// opened, which includes merges and script commands even though they name files.
struct ParseCase {
    const char* name;
    QStringList arguments;
    Action action;
    QString document;
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

// The document is checked through both functions, which must agree for the same arguments, also
// when these are in error.
TEST_P(ParseTable, ActionAndDocument)
{
    const ParseCase& c = GetParam();
    const CommandLine result = parseCommandLine(c.arguments);
    // Comparing words instead of enum values makes a failure readable, and the parser's message is
    // added to show why it chose the action.
    EXPECT_EQ(actionName(result.action), actionName(c.action)) << c.name << ": " << result.text.toStdString();
    EXPECT_EQ(result.document, c.document) << c.name;
    EXPECT_EQ(commandLineDocument(c.arguments), c.document) << c.name;
}

// An empty first argument still counts as the document, so the second one does not move up into
// its place. An option is recognized after a document too, until "--" turns what follows into
// names. A merge takes exactly three files, and a script command one file and no second command.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseTable,
    ::testing::Values(ParseCase{"nothing", {}, Action::Run, ""},
                      ParseCase{"a document", {"list.tkr"}, Action::Run, "list.tkr"},
                      ParseCase{"blanks and controls trimmed, inner blanks kept",
                                {" \t my list.tkr\r\n "},
                                Action::Run,
                                "my list.tkr"},
                      ParseCase{"only the first document counts", {"a.tkr", "b.tkr"}, Action::Run, "a.tkr"},
                      ParseCase{"an empty first argument", {"", "b.tkr"}, Action::Run, ""},
                      ParseCase{"a lone dash is a name", {"-"}, Action::Run, "-"},
                      ParseCase{"--help", {"--help"}, Action::Help, ""}, ParseCase{"-h", {"-h"}, Action::Help, ""},
                      ParseCase{"--version", {"--version"}, Action::Version, ""},
                      ParseCase{"-v", {"-v"}, Action::Version, ""},
                      ParseCase{"an option after the document", {"list.tkr", "--version"}, Action::Version, "list.tkr"},
                      ParseCase{"-- ends the options", {"--", "-x.tkr"}, Action::Run, "-x.tkr"},
                      ParseCase{"after --, --help is a name", {"--", "--help"}, Action::Run, "--help"},
                      ParseCase{"a dashed name without --", {"-x.tkr"}, Action::Error, ""},
                      ParseCase{"an unknown long option", {"--bogus", "list.tkr"}, Action::Error, ""},
                      ParseCase{"a value given to --version", {"--version=2"}, Action::Error, ""},
                      ParseCase{"--merge with three files", {"--merge", "b", "o", "t"}, Action::Merge, ""},
                      ParseCase{"--merge with two files", {"--merge", "b", "o"}, Action::Error, ""},
                      ParseCase{"--merge with four files", {"--merge", "b", "o", "t", "x"}, Action::Error, ""},
                      ParseCase{"--add TEXT FILE", {"--add", "Buy milk", "l.tkr"}, Action::Script, ""},
                      ParseCase{"--tick=TEXT FILE", {"--tick=Buy milk", "l.tkr"}, Action::Script, ""},
                      ParseCase{"--list FILE", {"--list", "l.tkr"}, Action::Script, ""},
                      ParseCase{"--export todo FILE", {"--export", "todo", "l.tkr"}, Action::Script, ""},
                      ParseCase{"--export of another format", {"--export", "html", "l.tkr"}, Action::Error, ""},
                      ParseCase{"--add without a file", {"--add", "Buy milk"}, Action::Error, ""},
                      ParseCase{"--list with two files", {"--list", "a.tkr", "b.tkr"}, Action::Error, ""},
                      ParseCase{"two commands at once", {"--add", "a", "--remove", "b", "l.tkr"}, Action::Error, ""},
                      ParseCase{"--remove without TEXT", {"--remove"}, Action::Error, ""}),
    // "--help" gives "help", "after --, --help is a name" "after_help_is_a_name".
    [](const auto& row) { return literalName(row.param.name); });

// A file whose name ends in a blank or a line end is a file like any other:
// the name is taken as given when it is there, and trimmed only when not.
TEST(CommandLineDocument, ANameThatIsThereIsTakenAsGiven)
{
    QTemporaryDir dir;
    const QString blank = dir.filePath("list.tkr ");
    const QString newline = dir.filePath("list.tkr\n");
    // The files must exist before the calls below, because the answer depends on what is on disk
    // and not on the name alone.
    for (const QString& name : {blank, newline}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    EXPECT_EQ(commandLineDocument({blank}), blank);
    EXPECT_EQ(commandLineDocument({newline}), newline);
    // No file has this name, so the blank at its end is dropped.
    EXPECT_EQ(commandLineDocument({dir.filePath("other.tkr ")}), dir.filePath("other.tkr"));
    // A folder counts as being there too: its name keeps the blank, although it cannot be opened
    // as a checklist.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder "));
    EXPECT_EQ(commandLineDocument({dir.filePath("folder ")}), dir.filePath("folder "))
        << "refused later, by its own name";
}

TEST(CommandLineText, VersionHelpAndErrorSayWhatTheyAreFor)
{
    EXPECT_EQ(parseCommandLine({"--version"}).text, "Tickora 2.0.0.118\n");

    const QString help = parseCommandLine({"--help"}).text;
    EXPECT_TRUE(help.startsWith("Usage: tickora [options] [--] [checklist]\n")) << help.toStdString();
    for (const char* part : {"-h, --help", "-v, --version", "--merge", "tickora --merge BASE OURS THEIRS",
                             "checklist (.tkr)", "--add <TEXT>", "--tick <TEXT>", "--untick <TEXT>", "--remove <TEXT>",
                             "--list", "--export <md|todo|txt>", "exit status is 0"})
        EXPECT_TRUE(help.contains(QLatin1String(part))) << part << " missing from:\n" << help.toStdString();

    // The command is stored without its dashes, and its argument apart from the file.
    const CommandLine add = parseCommandLine({"--add", "Buy milk", "list.tkr"});
    EXPECT_EQ(add.script.command, "add");
    EXPECT_EQ(add.script.text, "Buy milk");
    EXPECT_EQ(add.script.file, "list.tkr");
    // For an export the text field holds the format. The "--" is needed for a file whose name
    // begins with a dash, which would otherwise be read as an option.
    const CommandLine exported = parseCommandLine({"--export", "md", "--", "-list.tkr"});
    EXPECT_EQ(exported.script.command, "export");
    EXPECT_EQ(exported.script.text, "md");
    EXPECT_EQ(exported.script.file, "-list.tkr");
    EXPECT_TRUE(parseCommandLine({"--export", "html", "l.tkr"}).text.contains("md, todo or txt"));

    // The message must name what was refused and point to the help.
    const QString error = parseCommandLine({"-x.tkr"}).text;
    EXPECT_TRUE(error.contains("x.tkr")) << error.toStdString();
    EXPECT_TRUE(error.contains("--help")) << error.toStdString();

    EXPECT_EQ(commandLineExitCode(Action::Help), 0);
    EXPECT_EQ(commandLineExitCode(Action::Version), 0);
    EXPECT_NE(commandLineExitCode(Action::Error), 0);
}

// The real program, as a shell starts it.
struct ProgramRun {
    // Stays -1 when the program had to be killed, a value that no normal exit gives on Linux,
    // where exit codes run from 0 to 255.
    int code = -1;
    QString out, err;
};

// Starts the built program with a copy of this process's environment, changed only for the child,
// and waits until it ends. A run that takes over 30 seconds is killed and reported in the error
// text with code -1, so a hanging program fails the test instead of blocking it.
ProgramRun runProgram(const QStringList& arguments, const QString& platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // Under xcb without a display a GUI cannot start at all: any window the
    // program tried to make would end it with an error.
    env.insert("QT_QPA_PLATFORM", platform);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(TICKORA_EXE, arguments);
    ProgramRun r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        p.waitForFinished();
        r.err = "still running after 30 s";
        return r;
    }
    // After a crash the exit code means nothing, so it is replaced by -1 and cannot pass for a
    // success.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err += QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(CommandLineProgram, AnswersWithoutADisplay)
{
    // With xcb and no display, a clean exit shows that the answer was printed before any GUI was
    // started.
    const ProgramRun version = runProgram({"--version"}, "xcb");
    EXPECT_EQ(version.code, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, "Tickora 2.0.0.118\n");
    EXPECT_EQ(version.err, "");

    const ProgramRun help = runProgram({"-h"}, "xcb");
    EXPECT_EQ(help.code, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: tickora ")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
    EXPECT_EQ(help.err, "");
}

// git's merge driver needs no display either: it merges the files and writes
// ours, or leaves ours as it was and says why.
TEST(CommandLineProgram, MergesAsAGitDriverWithoutADisplay)
{
    QTemporaryDir dir;
    // Returns the full path, ready to be passed as an argument. The file is closed when the lambda
    // ends, so its bytes are written out before the program starts.
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return f.fileName();
    };
    // The fallback text differs from the checklists here, so an unreadable file cannot pass for
    // the expected merge result.
    const auto read = [&dir](const char* name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    };
    // The digit before each name is its tick. Ours ticks Bread, while theirs ticks Apple and adds
    // Eggs before Milk; as the changes touch different items, the merge keeps all three.
    const QString base = write("base.tkr", "0Apple\r\n0Bread\r\n0Milk\r\n");
    const QString ours = write("ours.tkr", "0Apple\r\n1Bread\r\n0Milk\r\n");
    const QString theirs = write("theirs.tkr", "1Apple\r\n0Bread\r\n0Eggs\r\n0Milk\r\n");
    const ProgramRun merged = runProgram({"--merge", base, ours, theirs}, "xcb");
    EXPECT_EQ(merged.code, 0) << merged.err.toStdString();
    EXPECT_EQ(merged.err, "");
    EXPECT_EQ(read("ours.tkr"), "1Apple\r\n1Bread\r\n0Eggs\r\n0Milk\r\n");

    // This is the result of the first merge, which the refused one must leave byte for byte as it
    // is.
    const QByteArray before = read("ours.tkr");
    // UTF-16 by its byte-order mark, with an odd byte over: no text.
    const QString binary = write("binary.tkr", QByteArray("\xff\xfe"
                                                          "0\0A",
                                                          5));
    const ProgramRun refused = runProgram({"--merge", base, ours, binary}, "xcb");
    EXPECT_NE(refused.code, 0);
    EXPECT_TRUE(refused.err.contains("tickora --merge: Cannot open file " + binary)) << refused.err.toStdString();
    EXPECT_EQ(read("ours.tkr"), before);
}

// The commands for scripts need no display and no session bus: with
// neither, they change the file itself.
TEST(CommandLineProgram, ScriptCommandsChangeTheFileWithoutADisplay)
{
    QTemporaryDir dir;
    const QString list = dir.filePath("shop.tkr");
    const auto run = [](const QStringList& arguments) { return runProgram(arguments, "xcb"); };
    // The steps run in order on one file, which the first of them creates, so moving or removing
    // one changes what the later ones should see. Ticking "bread" finds Bread whatever the case,
    // and adding "BREAD" is refused with the spelling already stored.
    struct Step {
        QStringList arguments;
        int code;
        QString out;
        QString err;
    } steps[] = {
        {{"--add", u"Crème brûlée"_qs, list}, 0, "", ""},
        {{"--add", "Bread", list}, 0, "", ""},
        {{"--tick", "bread", list}, 0, "", ""},
        {{"--list", list}, 0, u"[x] Bread\n[ ] Crème brûlée\n"_qs, ""},
        {{"--export", "todo", list}, 0, u"x Bread\nCrème brûlée\n"_qs, ""},
        {{"--add", "BREAD", list}, 1, "", "tickora --add: an item called \"Bread\" is already in " + list + "\n"},
        {{"--untick", "Tea", list}, 1, "", "tickora --untick: no item called \"Tea\" in " + list + "\n"},
        {{"--remove", "Bread", list}, 0, "", ""},
        {{"--list", dir.filePath("none.tkr")}, 1, "", ""},
    };
    for (const Step& step : steps) {
        const ProgramRun r = run(step.arguments);
        const std::string what = step.arguments.join(' ').toStdString();
        EXPECT_EQ(r.code, step.code) << what << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, step.out) << what;
        // A failing step with no expected message is checked only by how its message begins. Here
        // that is the listing of a missing file, and the fixed "--list" in the check means another
        // such step would need its own.
        if (step.code == 0 || !step.err.isEmpty())
            EXPECT_EQ(r.err, step.err) << what;
        else
            EXPECT_TRUE(r.err.startsWith("tickora --list: Cannot open file")) << r.err.toStdString();
    }
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The refused add and untick left no trace, and the removal took Bread, so one unticked item
    // remains, in UTF-8 with a CR LF line end.
    EXPECT_EQ(f.readAll(), u"0Crème brûlée\r\n"_qs.toUtf8());
}

// Commands started at the same moment on one file take turns: every item
// each one adds is kept.
TEST(CommandLineProgram, AddsAtTheSameMomentAllLand)
{
    QTemporaryDir dir;
    const QString list = dir.filePath("shop.tkr");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    // Without the address of a session bus, the commands cannot arrange their turns over it.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    constexpr int kCommands = 8;
    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < kCommands; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->setProcessEnvironment(env);
    }
    // The processes are prepared beforehand and started in a loop of their own, without waiting in
    // between, so that their runs overlap as much as possible.
    for (int i = 0; i < kCommands; ++i)
        runs[std::size_t(i)]->start(TICKORA_EXE, {"--add", QStringLiteral("item %1").arg(i), list});
    for (auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray expected;
    // The order is fixed although the commands may finish in any order, so the items' places in
    // the file must not depend on which came first.
    for (int i = 0; i < kCommands; ++i)
        expected += QStringLiteral("0item %1\r\n").arg(i).toUtf8();
    EXPECT_EQ(f.readAll(), expected);
    // Hidden entries are listed as well, so a lock or temporary file left behind would fail the
    // test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"shop.tkr"});
}

TEST(CommandLineProgram, QtsOwnOptionsAreTakenFirst)
{
    // Qt's own option overrides the xcb platform set in the environment. It has to be taken out
    // before the program's parser sees it, since an unknown option would end in an error instead
    // of the version.
    const ProgramRun version = runProgram({"-platform", "offscreen", "--version"}, "xcb");
    EXPECT_EQ(version.code, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, "Tickora 2.0.0.118\n");
}

TEST(CommandLineProgram, AnUnknownOptionEndsWithAMessage)
{
    const ProgramRun bogus = runProgram({"--bogus"}, "offscreen");
    // Pins the exact code for a usage error, where the direct test above asks only that it is not
    // 0. The message goes to the error stream, so a script reading the output gets nothing.
    EXPECT_EQ(bogus.code, 2);
    EXPECT_EQ(bogus.out, "");
    EXPECT_TRUE(bogus.err.contains("bogus")) << bogus.err.toStdString();
    EXPECT_TRUE(bogus.err.contains("tickora --help")) << bogus.err.toStdString();
}

} // namespace
