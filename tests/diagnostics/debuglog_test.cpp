// DebugLog: log lines, the size limit and its trim, logged questions and
// the application's exception handler.
#include "Raised.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "diagnostics/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <grp.h>
#include <memory>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Readable failure messages.
namespace {

// Drives a DebugLog against real files in a temporary folder and compares the bytes it leaves
// there. A fixed clock makes each stamp predictable, so expected files are built from the same
// stamp and message. Tables cover the line format, the file's place, the trim, logged questions
// and reported exceptions; single tests cover failures such as read-only folders, full disks and
// links. The log hooks into the one Application object, so the fixture saves that object's
// handlers and title and puts them back after each test.
const char* const kStamp = "07 Mar 2012 09:05:03 "; // kNow in the default pattern
const QDateTime kNow(QDate(2012, 3, 7), QTime(9, 5, 3));

// One line in the default pattern at kNow: 21 + message + 2 bytes.
QByteArray line(const char* message) { return QByteArray(kStamp) + message + "\r\n"; }

// Gives each test its own folder and clock. The handler, halt function and title are copied when
// the fixture is constructed, before a log can replace the handler.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // QTemporaryDir makes a folder that its owner alone may enter; this lets other users read
        // and enter it too. The hex digits are Qt's owner, user, group and other.
        QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
        logPath = dir.filePath("log.txt");
    }

    // The log goes first because its destructor may put a handler back into the application.
    // Restoring the saved handler before that would let the destructor overwrite it.
    void TearDown() override
    {
        log.reset();
        app.OnException = savedHandler;
        app.Halt = savedHalt;
        app.Title = savedTitle;
    }

    // The new log is constructed before the one it replaces is destroyed, so the new one would
    // remember the old one's handler. A test that needs two logs in turn resets the first itself.
    DebugLog& makeLog()
    {
        log = std::make_unique<DebugLog>();
        log->setLogFile(logPath);
        // Reads the fixture's field at each call, so a test moves time on by assigning to now.
        log->Clock = [this] { return now; };
        return *log;
    }

    Application& app = Application::instance();
    const ExceptionEvent savedHandler = app.OnException;
    const std::function<void(int)> savedHalt = app.Halt;
    const QString savedTitle = app.Title;
    QTemporaryDir dir;
    QString logPath;
    QDateTime now = kNow;
    // Declared last and so destroyed first, while the folder and the clock value it uses still
    // exist.
    std::unique_ptr<DebugLog> log;
};

TEST_F(DebugLogTest, ConstructionSetsDefaultsAndTakesOverExceptions)
{
    int previousCalls = 0;
    // The second member identifies who installed the handler. Here the address of a local variable
    // serves as that mark, and the checks below compare it.
    app.OnException = ExceptionEvent{[&](QObject*, const Exception&) { ++previousCalls; }, &previousCalls};
    DebugLog fresh;
    EXPECT_EQ(fresh.Context(), QString());
    EXPECT_EQ(fresh.LogFile(), QStringLiteral("DebugLog.Txt"));
    EXPECT_EQ(fresh.DTFormat(), QStringLiteral("dd mmm yyyy hh:mm:ss"));
    EXPECT_TRUE(fresh.Enabled());
    EXPECT_TRUE(fresh.LogExceptions());
    EXPECT_FALSE(fresh.HaltOnException());
    EXPECT_EQ(fresh.SizeLimit(), 20000);
    EXPECT_EQ(fresh.MinTrimInterval(), 60);
    EXPECT_FALSE(fresh.LogLogObjectCreateDestroy());
    EXPECT_EQ(app.OnException.owner, &fresh);

    // Switching this off reinstalls the handler that the constructor found, not an empty one.
    fresh.setLogExceptions(false);
    EXPECT_EQ(app.OnException.owner, &previousCalls);
    app.HandleException(nullptr, EAbort(QString())); // never reported
    app.HandleException(nullptr, EWriteError("x"));
    EXPECT_EQ(previousCalls, 1);
}

TEST_F(DebugLogTest, PropertiesAreReachableByName)
{
    DebugLog& l = makeLog();
    // setProperty returns true for a declared property alone, so the result proves the name is
    // known. The changed handler below shows that the setter ran and not just a stored value
    // changed.
    ASSERT_TRUE(l.setProperty("SizeLimit", 123));
    ASSERT_TRUE(l.setProperty("LogExceptions", false));
    EXPECT_EQ(l.SizeLimit(), 123);
    EXPECT_NE(app.OnException.owner, &l);
    EXPECT_EQ(l.property("DTFormat").toString(), QStringLiteral("dd mmm yyyy hh:mm:ss"));
}

TEST_F(DebugLogTest, DisabledLogTouchesNothing)
{
    DebugLog& l = makeLog();
    l.setLogFile(dir.filePath("missing/sub/log.txt"));
    l.setEnabled(false);
    // The folder does not exist, so an attempt to open the file would raise. No exception means
    // the log returned before touching the disk.
    EXPECT_NO_THROW(l.Log("x"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

struct LineCase {
    const char* name;
    const char* context;
    const char* message;
    const char* expected;
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DebugLogLines : public DebugLogTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DebugLogLines, Format)
{
    DebugLog& l = makeLog();
    l.setContext(QString::fromUtf8(GetParam().context));
    l.Log(QString::fromUtf8(GetParam().message));
    EXPECT_EQ(readBytes(logPath), QByteArray(GetParam().expected));
}

// An empty context adds no space, and a line feed inside a message stays as it is while the line
// itself ends in CR LF. The UTF-8 literals are split before the "e" because a hex escape would
// take that letter as another digit.
INSTANTIATE_TEST_SUITE_P(Lines, DebugLogLines,
                         ::testing::Values(LineCase{"Message", "", "Yes", "07 Mar 2012 09:05:03 Yes\r\n"},
                                           LineCase{"ContextAndMessage", "X", "Yes", "07 Mar 2012 09:05:03 X Yes\r\n"},
                                           LineCase{"EmptyMessage", "", "", "07 Mar 2012 09:05:03 \r\n"},
                                           LineCase{"TwoLines", "", "two\nlines",
                                                    "07 Mar 2012 09:05:03 two\nlines\r\n"},
                                           LineCase{"Utf8", "",
                                                    "Gr\xC3\xBC\xC3\x9F"
                                                    "e",
                                                    "07 Mar 2012 09:05:03 Gr\xC3\xBC\xC3\x9F"
                                                    "e\r\n"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DebugLogTest, AppendsToWhatIsThere)
{
    writeBytes(logPath, "older\r\n");
    DebugLog& l = makeLog();
    // Here "mm" is the month, while after "hh" in the default pattern it is the minutes. kNow has
    // month 3 and minute 5, so a mix-up would show as 05.
    l.setDTFormat("yyyy-mm-dd");
    l.Log("a");
    l.Log("b");
    EXPECT_EQ(readBytes(logPath), QByteArray("older\r\n2012-03-07 a\r\n2012-03-07 b\r\n"));
}

struct LocationCase {
    const char* name;
    const char* logFile;
    const char* expectedUnderCwd; // nullptr: beside the executable
};

class DebugLogLocation : public DebugLogTest, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(DebugLogLocation, PathOrBesideTheExecutable)
{
    const QString previousCwd = QDir::currentPath();
    ASSERT_TRUE(QDir(dir.path()).mkdir("rel"));
    // Relative names are resolved against the working directory, which belongs to the whole
    // process. It is therefore put back on the skip path and again before the results are checked.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    DebugLog& l = makeLog();
    l.setLogFile(QString::fromUtf8(GetParam().logFile));
    const QString exeSide = app.ExeDir() + l.LogFile();
    // A bare name belongs beside the executable. Where that folder cannot be written, the row has
    // nothing to check and is skipped.
    if (!GetParam().expectedUnderCwd && !QFileInfo(app.ExeDir()).isWritable()) {
        QDir::setCurrent(previousCwd);
        GTEST_SKIP() << "the executable's folder cannot be written";
    }
    l.Log("here");
    QDir::setCurrent(previousCwd);
    const QString expected = GetParam().expectedUnderCwd ? dir.filePath(GetParam().expectedUnderCwd) : exeSide;
    EXPECT_EQ(readBytes(expected), line("here"));
    // The log appends, so a file left beside the executable would give the next run two lines
    // instead of one.
    if (!GetParam().expectedUnderCwd)
        QFile::remove(exeSide);
}

// A backslash is part of the file name, not a separator: the folder "rel" exists, yet the file
// must be named "rel\log.txt" in the working directory. Even so, the name does not count as a bare
// one that goes beside the executable.
INSTANTIATE_TEST_SUITE_P(Locations, DebugLogLocation,
                         ::testing::Values(LocationCase{"NameAlone", "debuglog_test_location.txt", nullptr},
                                           LocationCase{"RelativePath", "rel/log.txt", "rel/log.txt"},
                                           LocationCase{"DotSlash", "./log.txt", "log.txt"},
                                           LocationCase{"BackslashInTheName", "rel\\log.txt", "rel\\log.txt"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DebugLogTest, MissingFolderRaisesInOutError)
{
    DebugLog& l = makeLog();
    l.setLogFile(dir.filePath("missing/log.txt"));
    // The number is the system's errno; 2 is ENOENT, no such file or folder.
    EXPECT_EQ(raised([&] { l.Log("x"); }), "EInOutError 2");
}

TEST_F(DebugLogTest, ReadOnlyFolderRaisesInOutError)
{
    DebugLog& l = makeLog();
    QFile::setPermissions(dir.path(), QFile::Permissions(0x5555));
    const std::string result = inChild([&] { return raised([&] { l.Log("x"); }); });
    // Write permission returns before the checks, so that the temporary folder can be cleaned up
    // whatever they find.
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
    // 13 is EACCES, permission denied.
    EXPECT_EQ(result, "EInOutError 13");
    EXPECT_FALSE(QFileInfo::exists(logPath));
}

TEST_F(DebugLogTest, UnwritableExecutableFolderFallsBackToTheStateFolder)
{
    const QString exeDir = dir.filePath("installed");
    const QString state = dir.filePath("state");
    ASSERT_TRUE(QDir(dir.path()).mkdir("installed"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("state"));
    QFile::setPermissions(exeDir, QFile::Permissions(0x5555));
    QFile::setPermissions(state, QFile::Permissions(0x7777));
    const QByteArray previous = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", state.toUtf8());

    // The lambda reports by string: empty for success, otherwise what went wrong. The test body
    // then makes the actual check.
    const std::string result = inChild([&]() -> std::string {
        const QString path = defaultLogPath(exeDir, "DebugLog.Txt");
        if (path != state + "/Tickora/DebugLog.Txt")
            return "path " + path.toStdString();
        // The test made just "state", so defaultLogPath itself has to create the "Tickora" folder
        // inside it.
        if (!QFileInfo(state + "/Tickora").isDir())
            return "state folder not created";
        return {};
    });
    // Asked while XDG_STATE_HOME still names the state folder, which shows that a writable program
    // folder is preferred to it.
    const QString writable = defaultLogPath(dir.path(), "DebugLog.Txt");

    qputenv("XDG_STATE_HOME", previous);
    EXPECT_EQ(result, "");
    EXPECT_EQ(writable, dir.filePath("DebugLog.Txt"));
}

// Trimming.

class DebugLogNoLimit : public DebugLogTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// A limit or an interval of zero or less turns trimming off. The four lines come to 108 bytes, far
// over the limit of 30 in the last two rows, so a trim there would be noticed.
TEST_P(DebugLogNoLimit, NeverTrims)
{
    DebugLog& l = makeLog();
    l.setSizeLimit(GetParam().first);
    l.setMinTrimInterval(GetParam().second);
    QByteArray expected;
    for (const char* m : {"aaaa", "bbbb", "cccc", "dddd"}) {
        l.Log(m);
        expected += line(m);
    }
    EXPECT_EQ(readBytes(logPath), expected);
}

INSTANTIATE_TEST_SUITE_P(SizeLimitOrInterval, DebugLogNoLimit,
                         ::testing::Values(std::pair{0, 60}, std::pair{-1, 60}, std::pair{30, 0}, std::pair{30, -5}),
                         // "Limit30IntervalMinus5"
                         [](const auto& row) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so the sign is spelled out.
                             auto number = [](int n) { return (n < 0 ? "Minus" : "") + std::to_string(std::abs(n)); };
                             return "Limit" + number(row.param.first) + "Interval" + number(row.param.second);
                         });

// One log written from scratch (or over older bytes), then lines logged at
// kNow: the file the trim leaves.
struct TrimCase {
    const char* name;
    // In bytes; a file of exactly this size is left alone.
    int sizeLimit;
    QByteArray older;                  // in the file before the first line
    std::vector<const char*> messages; // UTF-8
    QByteArray expected;
};

class DebugLogTrim : public DebugLogTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(DebugLogTrim, LeavesTheNewestWholeLines)
{
    // A null array means that no file exists beforehand, which differs from an existing empty one.
    if (!GetParam().older.isNull())
        writeBytes(logPath, GetParam().older);
    DebugLog& l = makeLog();
    l.setSizeLimit(GetParam().sizeLimit);
    for (const char* m : GetParam().messages)
        l.Log(QString::fromUtf8(m));
    EXPECT_EQ(readBytes(logPath), GetParam().expected);
}

// Each line at kNow is 21 bytes of stamp, the message and CR LF: with a
// four-letter message 27 bytes.
const char* const kEuros = "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"; // 5 characters, 15 bytes
// 17 bytes: a first line of 8 and a second of 9. Together with the 24 bytes of line "x" the file
// has 41; the limit is 38, so the cut is at offset 3, the second byte of the second letter.
const QByteArray kUmlauts = "\xC3\xA4\xC3\xA4\xC3\xA4\r\nkeep \xC3\xA4\r\n";

// The results follow one rule: take the last sizeLimit bytes, then drop everything up to and
// including the first CR LF. With a limit of 40, lines of 27 and 38 bytes make 65, the cut at 25
// meets the first line's CR LF, and the second line stays. With 27 and 39 the cut at 26 leaves a
// lone LF, so the first CR LF is the one ending the newest line, and nothing remains. With a limit
// of 1 there is no CR to find, and the LF is kept as one empty line.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebugLogTrim,
    ::testing::Values(
        TrimCase{"SizeEqualToTheLimitIsNotTrimmed", 54, {}, {"aaaa", "bbbb"}, line("aaaa") + line("bbbb")},
        TrimCase{"OneByteOverTheLimitTrims", 53, {}, {"aaaa", "bbbb"}, line("bbbb")},
        // The last 54 bytes are exactly "bbbb" and "cccc": the cut still drops "bbbb".
        TrimCase{"CutAtALineStartStillDropsThatLine", 54, {}, {"aaaa", "bbbb", "cccc"}, line("cccc")},
        // The newest line with its CR LF: 38 bytes survive a limit of 40, 39 do not.
        TrimCase{"NewestLineOfLimitLessTwoSurvives", 40, {}, {"aaaa", "fifteen-chars-x"}, line("fifteen-chars-x")},
        TrimCase{"NewestLineLongerThanLimitLessTwoEmptiesTheFile",
                 40,
                 {},
                 {"aaaa", "sixteen-chars-xy"},
                 QByteArray("")},
        TrimCase{"SizeLimitOfOneLeavesOneEmptyLine", 1, {}, {"aaaa"}, QByteArray("\r\n")},
        // 84 bytes: the cut falls inside "first"; the lone CR and LF come back as CR LF.
        TrimCase{"TrimRewritesLoneLineEndsAsCrLf",
                 60,
                 {},
                 {"first", "a\rb\nc", "third"},
                 QByteArray(kStamp) + "a\r\nb\r\nc\r\n" + line("third")},
        // Each line 38 bytes but 28 characters: three are 114 bytes, only 84 characters.
        TrimCase{"LimitCountsBytesNotCharacters", 100, {}, {kEuros, kEuros, kEuros}, line(kEuros) + line(kEuros)},
        // The cut lands on the second byte of an "ä".
        TrimCase{"CutInsideACharacterKeepsValidText",
                 int(line("x").size()) + 14,
                 kUmlauts,
                 {"x"},
                 QByteArray("keep \xC3\xA4\r\n") + line("x")}),
    [](const ::testing::TestParamInfo<TrimCase>& row) { return std::string(row.param.name); });

// The default interval is 60 seconds, and the two later times lie on either side of it. The clock
// starts with the first trim, not with the first line.
TEST_F(DebugLogTest, TrimsAtMostOncePerInterval)
{
    DebugLog& l = makeLog();
    l.setDTFormat("hh:nn:ss"); // 9 bytes of stamp: lines of 15 bytes
    l.setSizeLimit(40);
    l.Log("aaaa");
    l.Log("bbbb");
    l.Log("cccc"); // 45 bytes: first trim
    EXPECT_EQ(readBytes(logPath), "09:05:03 bbbb\r\n09:05:03 cccc\r\n");

    now = kNow.addSecs(59);
    // The file may stay over its limit until the interval has passed.
    l.Log("dddd"); // 45 bytes again, within the interval
    EXPECT_EQ(readBytes(logPath), "09:05:03 bbbb\r\n09:05:03 cccc\r\n09:06:02 dddd\r\n");

    now = kNow.addSecs(61);
    // The cut at offset 20 falls inside "cccc", so that line goes as well and two lines remain.
    l.Log("eeee"); // 60 bytes, interval over
    EXPECT_EQ(readBytes(logPath), "09:06:02 dddd\r\n09:06:04 eeee\r\n");
}

TEST_F(DebugLogTest, TrimFailures)
{
    // Reading fails (a write-only file): the line is in, the trim is not,
    // and the next line tries again.
    writeBytes(logPath, "old line\r\n");
    QFile::setPermissions(logPath, QFile::Permissions(0x2222));
    DebugLog& l = makeLog();
    // The file has 10 bytes and the first line adds 24, which passes the limit and starts a trim.
    l.setSizeLimit(20);
    const std::string readFailure = inChild([&]() -> std::string {
        std::string first = raised([&] { l.Log("x"); });
        // The clock has not moved, yet this raises again: a trim that could not read the file does
        // not start the interval.
        std::string second = raised([&] { l.Log("y"); });
        return first + " / " + second;
    });
    const std::string openError = "EFOpenError: Cannot open file " + logPath.toStdString() + " (permission denied)";
    EXPECT_EQ(readFailure, openError + " / " + openError);
    EXPECT_EQ(readBytes(logPath), "old line\r\n" + line("x") + line("y"));
}

TEST_F(DebugLogTest, TrimOnAFullDiskKeepsTheLog)
{
    // The trimmed text is far below any write buffer, and the disk is really
    // full: the log keeps every line, and the interval counts from the failed trim.
    const QString disk = dir.filePath("disk");
    ASSERT_TRUE(QDir(dir.path()).mkdir("disk"));
    const QString file = disk + "/log.txt";
    // 190 bytes, so the first added line brings the file to 214 and over the limit of 200.
    const QByteArray old = QByteArray("old line\r\n").repeated(19);
    const std::string result = onTmpfs(disk, [&]() -> std::string {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(old) != old.size())
            return "cannot write the old log";
        f.close();
        // The old log is written first, so its page on the tmpfs is already allocated. The two new
        // lines still fit into that page, while new space is refused.
        fillDisk(disk);
        DebugLog& l = makeLog();
        l.setLogFile(file);
        l.setSizeLimit(200);
        const std::string first = raised([&] { l.Log("x"); });
        // Nothing is raised here, although the file is larger still: the failed write has started
        // the interval, so no second trim is tried.
        const std::string second = raised([&] { l.Log("y"); });
        const QByteArray content = readBytes(file);
        const std::string kept = content == old + line("x") + line("y") ? "kept"
                                                                        : "changed to " + content.toStdString();
        return first + " / " + second + " / " + kept;
    });
    // A result beginning with "skip:" says the check could not be run here, which is not a failure
    // of the log.
    if (result.rfind("skip:", 0) == 0)
        GTEST_SKIP() << result;
    EXPECT_EQ(result,
              "EWriteError: Stream write error (" + file.toStdString() + ": no space left on device) /  / kept");
}

TEST_F(DebugLogTest, WritableLogInAReadOnlyFolderKeepsWorkingAndTrims)
{
    writeBytes(logPath, QByteArray("old line\r\n").repeated(19));
    QFile::setPermissions(logPath, QFile::Permissions(0x6666));
    DebugLog& l = makeLog();
    l.setSizeLimit(60);
    // With the folder read-only, no second file can be created and renamed over the log, so the
    // trim has to rewrite the existing file.
    QFile::setPermissions(dir.path(), QFile::Permissions(0x5555));
    const std::string result = inChild([&]() -> std::string {
        std::string first = raised([&] { l.Log("x"); });
        std::string second = raised([&] { l.Log("y"); });
        return first + " / " + second;
    });
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
    EXPECT_EQ(result, " / ");
    // Line "x" makes 214 bytes and the cut falls at 154, inside the sixteenth old line, so three
    // old lines stay. Line "y" then brings the file to 78 bytes, but the interval holds the next
    // trim back.
    EXPECT_EQ(readBytes(logPath), QByteArray("old line\r\n").repeated(3) + line("x") + line("y"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"log.txt"});
}

// The log is the program's own file: a link in its place is an error, and
// whatever it points at keeps every byte, through the append and the trim.
TEST_F(DebugLogTest, ALinkInTheLogsPlaceIsReportedAndItsTargetLeftAlone)
{
    const QString target = dir.filePath("someone else's.txt");
    // Far larger than the limit set below, so a trim that followed the link would shorten it.
    const QByteArray kept(30000, 'k');
    writeBytes(target, kept);
    ASSERT_TRUE(QFile::link(target, logPath));
    DebugLog& l = makeLog();
    l.setSizeLimit(100);
    // 40 is ELOOP on Linux, the error for opening a symbolic link when links must not be followed.
    EXPECT_EQ(raised([&] { l.Log("a line"); }), "EInOutError 40");
    EXPECT_EQ(readBytes(target), kept);
    EXPECT_TRUE(QFileInfo(logPath).isSymLink());
}

TEST_F(DebugLogTest, LoadedAndDestroyedLines)
{
    DebugLog& l = makeLog();
    l.setObjectName("DebugLog1");
    l.setLogLogObjectCreateDestroy(true);
    l.Loaded();
    // The second line is written by the destructor, so the file can be compared only after the log
    // is gone.
    log.reset();
    EXPECT_EQ(readBytes(logPath), line("Log object DebugLog1 loaded") + line("Log object DebugLog1 destroyed"));

    QFile::remove(logPath);
    // The setting is off by default, and then neither loading nor destroying creates a file.
    DebugLog& quiet = makeLog();
    quiet.setObjectName("DebugLog1");
    quiet.Loaded();
    log.reset();
    EXPECT_FALSE(QFileInfo::exists(logPath));
}

// Logged questions.

struct DialogCase {
    const char* name;
    TDialogKind kind;
    TDialogButtons buttons;
    TModalResult answer;
    const char* question;
    const char* expected; // both log lines
};

class DebugLogDialogs : public DebugLogTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DebugLogDialogs, LogsQuestionAndAnswer)
{
    ScriptedDialogs dialogs;
    dialogs.answers = {GetParam().answer};
    DebugLog& l = makeLog();
    // A pattern without date or time parts reduces the stamp to "- " and keeps the expected text
    // short.
    l.setDTFormat("-");
    EXPECT_EQ(l.LogMessageDlg(QString::fromUtf8(GetParam().question), GetParam().kind, GetParam().buttons),
              GetParam().answer);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].message, QString::fromUtf8(GetParam().question));
    EXPECT_EQ(dialogs.questions[0].kind, GetParam().kind);
    EXPECT_EQ(dialogs.questions[0].buttons, GetParam().buttons);
    EXPECT_EQ(readBytes(logPath), QByteArray(GetParam().expected));
}

// Quotes inside a question are written unescaped, and a custom dialog has no kind name before the
// equals sign. Cancel is logged and returned although the dialog offers only Yes and No.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DebugLogDialogs,
    ::testing::Values(DialogCase{"ConfirmationYes", dkConfirmation, dbYes | dbNo, mrYes, "Uncheck all items?",
                                 "- Confirm=\"Uncheck all items?\"\r\n- Yes\r\n"},
                      DialogCase{"ConfirmationNo", dkConfirmation, dbYes | dbNo, mrNo, "Sure?",
                                 "- Confirm=\"Sure?\"\r\n- No\r\n"},
                      DialogCase{"ConfirmationCancel", dkConfirmation, dbYes | dbNo, mrCancel, "Sure?",
                                 "- Confirm=\"Sure?\"\r\n- Cancel\r\n"},
                      DialogCase{"CustomOK", dkCustom, dbOK, mrOk, "Say \"hi\"", "- =\"Say \"hi\"\"\r\n- OK\r\n"},
                      DialogCase{"WarningOK", dkWarning, dbOK, mrOk, "w", "- Warning=\"w\"\r\n- OK\r\n"},
                      DialogCase{"ErrorOK", dkError, dbOK, mrOk, "e", "- Error=\"e\"\r\n- OK\r\n"},
                      DialogCase{"InformationNoToAll", dkInformation, dbYesToAll | dbNoToAll, mrNoToAll, "i",
                                 "- Information=\"i\"\r\n- NoToAll\r\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// A value without a name, such as 12, is written as its number, so no answer in the log is blank.
TEST(DebugLogAnswerNames, Table)
{
    const std::pair<TModalResult, const char*> cases[] = {{0, "None"},  {1, "OK"},      {2, "Cancel"},    {3, "Abort"},
                                                          {4, "Retry"}, {5, "Ignore"},  {6, "Yes"},       {7, "No"},
                                                          {8, "All"},   {9, "NoToAll"}, {10, "YesToAll"}, {11, "Help"},
                                                          {12, "12"}};
    for (const auto& [answer, name] : cases)
        EXPECT_EQ(answerName(answer), QString::fromLatin1(name)) << answer;
}

// The question is logged before it is shown. When that fails the exception leaves LogMessageDlg
// and the user is asked nothing.
TEST_F(DebugLogTest, QuestionNotShownWhenItCannotBeLogged)
{
    ScriptedDialogs dialogs;
    DebugLog& l = makeLog();
    l.setLogFile(dir.filePath("missing/log.txt"));
    EXPECT_THROW(l.LogMessageDlg("Sure?", dkConfirmation, dbYes | dbNo), EInOutError);
    EXPECT_TRUE(dialogs.questions.empty());
}

// The fallback of the main window's log: what the file cannot take goes to
// standard error, and nothing is raised.

// What the process writes to standard error while it lives.
class StandardErrorCapture {
public:
    // Redirects file descriptor 2 itself, so text is caught however the process writes it. The
    // flush beforehand sends earlier output to its old target instead of into the capture.
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), 2);
    }
    ~StandardErrorCapture() { restore(); }
    std::string text()
    {
        // Ends the capture before reading: this flushes pending text into the file. Both
        // descriptors share one file position, now at the end, hence the rewind. Anything written
        // after this call goes to the real standard error.
        restore();
        std::rewind(m_file);
        std::string out;
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            out += char(c);
        return out;
    }

private:
    void restore()
    {
        // -1 means already put back, so the destructor does nothing after text() has been called.
        if (m_saved < 0)
            return;
        // Must come before the descriptor is switched back, or buffered text would miss the file.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    int m_saved = -1;
    std::FILE* m_file = nullptr;
};

// The path runs through a regular file, so opening fails with 20, ENOTDIR. The lines sent to
// standard error end in a plain LF, not in the CR LF of the file.
TEST_F(DebugLogTest, FallbackSendsWhatTheFileCannotTakeToStandardErrorOnce)
{
    // A file in place of the folder: no one may create the log, root neither.
    writeBytes(dir.filePath("state"), "a file");
    const QString path = dir.filePath("state/log.txt");
    DebugLog& l = makeLog();
    l.setLogFile(path);
    l.setFallBackToStandardError(true);
    std::string errors;
    {
        StandardErrorCapture capture;
        EXPECT_EQ(raised([&] { l.Log("x"); }), "");
        EXPECT_EQ(raised([&] { l.Log("y"); }), "");
        errors = capture.text();
    }
    const std::string why = "Tickora: the log " + path.toStdString() + " cannot be written (I/O error 20: "
                          + std::strerror(ENOTDIR) + " (" + path.toStdString() + ")); its lines go to standard error\n";
    EXPECT_EQ(errors, why + kStamp + "x\n" + kStamp + "y\n") << "the reason once, then every line";

    // Once the log can be written again, its lines go there.
    ASSERT_TRUE(QFile::remove(dir.filePath("state")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("state"));
    {
        StandardErrorCapture capture;
        l.Log("z");
        EXPECT_EQ(capture.text(), "");
    }
    // Lines that went to standard error are not written to the file later: it holds "z" alone.
    EXPECT_EQ(readBytes(path), line("z"));
}

TEST_F(DebugLogTest, FallbackStillAsksTheQuestion)
{
    ScriptedDialogs dialogs;
    dialogs.answers = {mrNo};
    DebugLog& l = makeLog();
    l.setLogFile(dir.filePath("missing/log.txt"));
    l.setFallBackToStandardError(true);
    StandardErrorCapture capture;
    // With the fallback on, the failed write raises nothing, so the dialog appears and its answer
    // is returned; both log lines go to standard error instead.
    EXPECT_EQ(l.LogMessageDlg("Sure?", dkConfirmation, dbYes | dbNo), mrNo);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    const std::string errors = capture.text();
    EXPECT_NE(errors.find(std::string(kStamp) + "Confirm=\"Sure?\"\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find(std::string(kStamp) + "No\n"), std::string::npos) << errors;
}

// Unhandled exceptions.

struct SenderCase {
    const char* caseName;
    // An empty name still stands for a component, one without a name, and the report then ends in
    // "in "; without a component it ends in "in ?".
    const char* name; // nullptr: no component
    const char* message;
    const char* report;
};

class DebugLogExceptions : public DebugLogTest, public ::testing::WithParamInterface<SenderCase> {};

TEST_P(DebugLogExceptions, ReportsLogsAndShows)
{
    ScriptedDialogs dialogs;
    dialogs.answers = {mrOk};
    app.Title = "Tickora";
    DebugLog& l = makeLog();
    l.setDTFormat("-");
    QObject component;
    if (GetParam().name)
        component.setObjectName(GetParam().name);
    app.HandleException(GetParam().name ? &component : nullptr, EFOpenError(QString::fromUtf8(GetParam().message)));

    const QByteArray report = GetParam().report;
    EXPECT_EQ(readBytes(logPath), "- " + report + "\r\n");
    ASSERT_EQ(dialogs.questions.size(), 1u);
    // The dialog adds the application's title to the report; the log line does without it.
    EXPECT_EQ(dialogs.questions[0].message, QString::fromUtf8(report + " in Tickora"));
    EXPECT_EQ(dialogs.questions[0].kind, dkError);
    EXPECT_EQ(dialogs.questions[0].buttons, TDialogButtons(dbOK));
}

INSTANTIATE_TEST_SUITE_P(Senders, DebugLogExceptions,
                         ::testing::Values(SenderCase{"NamedComponent", "btnSave", "Cannot open file a.tkr",
                                                      "Cannot open file a.tkr EFOpenError in btnSave"},
                                           SenderCase{"UnnamedComponent", "", "Cannot open file a.tkr",
                                                      "Cannot open file a.tkr EFOpenError in "},
                                           SenderCase{"NoComponent", nullptr, "Cannot open file a.tkr",
                                                      "Cannot open file a.tkr EFOpenError in ?"},
                                           SenderCase{"NoComponentNoMessage", nullptr, "", " EFOpenError in ?"}),
                         [](const auto& row) { return std::string(row.param.caseName); });

TEST_F(DebugLogTest, LogExceptionsFalseLeavesReportingToThePreviousHandler)
{
    ScriptedDialogs dialogs;
    std::vector<QString> previous;
    // Has to be installed before makeLog(), since the log remembers the handler it finds when
    // constructed.
    app.OnException = ExceptionEvent{[&](QObject*, const Exception& e) { previous.push_back(e.Message()); }, &previous};
    DebugLog& l = makeLog();
    l.setLogExceptions(false);
    app.HandleException(nullptr, EWriteError("disk full"));
    EXPECT_EQ(previous, std::vector<QString>{"disk full"});
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_FALSE(QFileInfo::exists(logPath));
}

TEST_F(DebugLogTest, HaltOnExceptionEndsAfterTheDialog)
{
    ScriptedDialogs dialogs;
    dialogs.answers = {mrOk};
    std::vector<std::pair<int, size_t>> halts; // exit code, questions asked by then
    // Replaces the real halt, which could end the test process, and notes how many questions had
    // been asked. The expected pair {0, 1} means exit code 0, after the dialog.
    app.Halt = [&](int code) { halts.emplace_back(code, dialogs.questions.size()); };
    DebugLog& l = makeLog();
    l.setHaltOnException(true);
    app.HandleException(nullptr, EWriteError("x"));
    EXPECT_EQ(halts, (std::vector<std::pair<int, size_t>>{{0, 1}}));
}

TEST_F(DebugLogTest, FailingLogStillShowsTheErrorAndHalts)
{
    ScriptedDialogs dialogs;
    dialogs.answers = {mrOk};
    std::vector<int> halts;
    app.Halt = [&](int code) { halts.push_back(code); };
    DebugLog& l = makeLog();
    l.setLogFile(dir.filePath("missing/log.txt"));
    l.setHaltOnException(true);
    // Called directly on the log. Its own write fails here, but that failure neither escapes nor
    // adds a second dialog, and the halt still follows.
    l.HandleException(nullptr, EWriteError("x"));
    EXPECT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(halts, std::vector<int>{0});
}

TEST_F(DebugLogTest, DestroyedLogIsNeverCalled)
{
    ScriptedDialogs dialogs;
    dialogs.answers = {mrOk};
    app.OnException = ExceptionEvent{};

    // Destroyed while installed: the previous handler comes back.
    makeLog();
    log.reset();
    EXPECT_FALSE(app.OnException);

    // Destroyed while a later log keeps its handler as the previous one.
    auto first = std::make_unique<DebugLog>();
    first->setLogFile(logPath);
    // Constructed while the first log's handler is installed, so it keeps that handler as its
    // previous one.
    DebugLog second;
    second.setLogFile(logPath);
    first.reset();
    second.setLogExceptions(false); // puts the destroyed log's handler back
    // The restored handler's owner is gone, so the call must pass it by. The first log would have
    // put the class name into its report and created the file; a single dialog without that name
    // shows that the application reported the error itself.
    app.HandleException(nullptr, EWriteError("late"));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_FALSE(dialogs.questions[0].message.contains("EWriteError")) << "reported by the destroyed log";
    EXPECT_FALSE(QFileInfo::exists(logPath));
}

} // namespace
