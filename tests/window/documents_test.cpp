// Documents in the main window: load, save, the file commands, the
// recent-file list and the document named on the command line.
#include "WindowFixture.h"

#include "TestFiles.h"
#include "WriterGate.h"
#include "settings/FormSettings.h"
#include "settings/RecentFileList.h"
#include "storage/Registry.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <functional>

namespace {

// Loads and saves checklist files through the main window and checks the items, the unsaved mark,
// the dialogs, the recent files and the stored settings, on failing disks too. File names and
// answers are queued in dlg before a command is triggered; lastError and dlg->questions then tell
// what was shown. restart drops the window and opens another, which shows what one window has
// stored for the next. Where the disk is full or a folder is closed to writing, the save runs
// inside onFullDisk or inChild, which hand back a string describing the outcome.
QStringList menuCaptions(QMenu* menu)
{
    QStringList out;
    // Hidden actions are left out, so an index into the result is the position the user sees.
    for (QAction* a : menu->actions())
        if (a->isVisible())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QString hiveText()
{
    QFile f(Hive::defaultFilePath());
    // A file that cannot be opened gives an empty string, so a later contains() check fails
    // instead of the helper.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class Documents : public WindowFixture {
protected:
    // What the error dialog showed last.
    QString lastError() const
    {
        for (auto it = dlg->questions.rbegin(); it != dlg->questions.rend(); ++it)
            if (it->kind == dkError)
                return it->message;
        return {};
    }
    QStringList recent() const { return part<RecentFileList>("dfsMRUFileList1")->Items(); }
    void restart(const QStringList& arguments = {})
    {
        document().setModified(false);
        form.reset();
        start(arguments);
    }
    void modify()
    {
        document().setModified(true);
        refresh();
    }
    const QString closeQuestion(const QString& name) const
    {
        return "The contents of " + name + " have changed. Do you want to save the changes?";
    }
};

TEST_F(Documents, LoadReadsEveryLineAndShowsThemSorted)
{
    const QString file = writeFile("mixed.tkr", QByteArray("1Milk\r\n0Bread\n1\r0\n\r") + "Apple\r\n12 cups");
    start({file});
    EXPECT_EQ(shown(), (QStringList{"", "", "", "[x] 2 cups", "Apple", "Bread", "[x] Milk"}));
    EXPECT_EQ(document().file(), file);
    EXPECT_EQ(form->windowTitle(), file + " - Tickora");
    EXPECT_EQ(statusBar()->PanelText(1), "2 checked of 7");
    EXPECT_FALSE(document().isModified());
    EXPECT_EQ(recent(), QStringList{file});
}

TEST_F(Documents, SaveWritesTheShownOrder)
{
    start();
    fill({"[x] Milk", "Bread", "[x] 2 cups", "Ünïcödé"});
    action("SortByChecked")->trigger();
    document().setFile(path("shop.tkr"));
    modify();
    saveNow();
    EXPECT_EQ(readFile(path("shop.tkr")), QByteArray("12 cups\r\n1Milk\r\n0Bread\r\n0\xc3\x9cn\xc3\xaf"
                                                     "c\xc3\xb6"
                                                     "d\xc3\xa9\r\n"));
    EXPECT_FALSE(document().isModified());
    EXPECT_EQ(recent(), QStringList{path("shop.tkr")});

    // Reading it back gives the same items; an empty list saves zero bytes.
    restart({path("shop.tkr")});
    EXPECT_EQ(shown(), (QStringList{"[x] 2 cups", "Bread", "[x] Milk", "Ünïcödé"}));
    list()->Items()->Clear();
    modify();
    saveNow();
    EXPECT_EQ(readFile(path("shop.tkr")), QByteArray());
    restart({path("shop.tkr")});
    EXPECT_EQ(shown(), QStringList{});
}

TEST_F(Documents, WindowsFilesOpenUnchanged)
{
    // Windows-1252: "Café", "€5", "naïve"; and a NUL is a character.
    static const char bytes[] = "0Caf\xe9\r\n1\x80"
                                "5\r\n0na\xef"
                                "ve\r\n0after\0nul\r\n0gone\r\n";
    start({writeFile("win.tkr", QByteArray(bytes, sizeof bytes - 1))});
    // Characters beyond z sort after the letters.
    EXPECT_EQ(shown(), (QStringList{QString::fromUtf16(u"after\0nul", 9), "Café", "gone", "naïve", "[x] €5"}));
}

TEST_F(Documents, SaveOnUntitledGoesThroughSaveAs)
{
    start();
    fill({"a"});
    modify();
    dlg->files = {std::nullopt};
    saveNow();
    ASSERT_EQ(dlg->fileRequests.size(), 1u);
    EXPECT_EQ(dlg->fileRequests[0].fileName, "Untitled.tkr");
    EXPECT_EQ(dlg->fileRequests[0].filter, "Checklist files|*.tkr|All files|*.*");
    EXPECT_EQ(dlg->fileRequests[0].defaultExt, ".tkr");
    EXPECT_TRUE(document().isModified()) << "a cancelled Save as keeps the mark";
    EXPECT_FALSE(QFile::exists(path("Untitled.tkr")));

    dlg->files = {path("named")}; // typed without extension
    saveNow();
    EXPECT_EQ(readFile(path("named.tkr")), "0a\r\n");
    EXPECT_EQ(document().file(), path("named.tkr"));
    EXPECT_FALSE(document().isModified());
}

TEST_F(Documents, SaveAsOntoAnExistingFileAsks)
{
    start();
    fill({"new"});
    const QString existing = writeFile("old.tkr", "0old\r\n");
    for (TModalResult answer : {mrNo, mrCancel}) {
        dlg->files = {existing};
        dlg->answers = {answer};
        action("Saveas1")->trigger();
        EXPECT_EQ(readFile(existing), "0old\r\n");
        EXPECT_EQ(document().file(), "Untitled.tkr");
    }
    dlg->files = {existing};
    dlg->answers = {mrYes};
    action("Saveas1")->trigger();
    EXPECT_EQ(readFile(existing), "0new\r\n");
    ASSERT_EQ(dlg->questions.size(), 3u);
    EXPECT_EQ(dlg->questions[0].message, "OK to overwrite " + existing);
    EXPECT_EQ(dlg->questions[0].kind, dkConfirmation);
    EXPECT_EQ(dlg->questions[0].buttons, dbYes | dbNo | dbCancel);
    EXPECT_FALSE(logMessages().contains("Confirm=\"OK to overwrite " + existing + "\"")) << "not logged";
}

TEST_F(Documents, FailedSaveKeepsTheOldFileAndTheMark)
{
    start();
    const QString target = writeFile("keep.tkr", "1precious\r\n");
    start({target});
    fill({"more"});
    modify();
    // The folder is replaced by a file, so nothing can be created there.
    document().setFile(path("gone/keep.tkr"));
    writeFile("gone", "not a folder");
    dlg->answers = {mrOk};
    saveNow();
    EXPECT_EQ(lastError(),
              "Cannot create file " + path("gone/keep.tkr") + " (not a directory) EFCreateError in Save1 in Tickora");
    EXPECT_TRUE(document().isModified());
    EXPECT_EQ(statusBar()->PanelText(0), "Modified");
    EXPECT_EQ(readFile(target), "1precious\r\n");
    EXPECT_TRUE(logMessages().contains("Cannot create file " + path("gone/keep.tkr")
                                       + " (not a directory) EFCreateError in Save1"));
}

TEST_F(Documents, OpenAsksAboutChangesAndCancelLeavesTheDocument)
{
    const QString other = writeFile("other.tkr", "0x\r\n");
    start();
    fill({"mine"});
    modify();

    dlg->answers = {mrCancel}; // the changes question
    action("Open1")->trigger();
    EXPECT_TRUE(dlg->fileRequests.empty());
    EXPECT_EQ(captions(), QStringList{"mine"});

    dlg->answers = {mrNo};
    dlg->files = {std::nullopt}; // the dialog cancelled
    action("Open1")->trigger();
    EXPECT_EQ(captions(), QStringList{"mine"});
    EXPECT_TRUE(document().isModified());
    ASSERT_EQ(dlg->questions.size(), 2u);
    EXPECT_EQ(dlg->questions[0].message, closeQuestion("Untitled.tkr"));
    EXPECT_EQ(dlg->fileRequests[0].filter, "Checklist files|*.tkr|All files|*.*");

    dlg->answers = {mrNo};
    dlg->files = {other};
    action("Open1")->trigger();
    EXPECT_EQ(captions(), QStringList{"x"});
    EXPECT_EQ(document().file(), other);
    EXPECT_FALSE(document().isModified());
}

TEST_F(Documents, NewAsksAndYesSavesFirst)
{
    start({writeFile("a.tkr", "0one\r\n")});
    fill({"two"});
    modify();
    dlg->answers = {mrYes};
    action("New1")->trigger();
    EXPECT_EQ(readFile(path("a.tkr")), "0one\r\n0two\r\n");
    EXPECT_EQ(captions(), QStringList{});
    EXPECT_EQ(form->windowTitle(), "Untitled.tkr - Tickora");
    EXPECT_FALSE(document().isModified());
    action("New1")->trigger(); // unmodified: no question
    EXPECT_EQ(dlg->questions.size(), 1u);
}

TEST_F(Documents, RecentFilesKeepFiveNewestFirstWithoutDuplicates)
{
    start();
    QStringList files;
    // In a folder whose name alone is wider than the menu allows.
    const QString folder = QStringLiteral("checklists kept for the whole of the coming year");
    ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
    for (int i = 1; i <= 6; ++i)
        files << writeFile(folder + QStringLiteral("/d%1.tkr").arg(i), "0x\r\n");
    for (const QString& f : files)
        document().load(f);
    EXPECT_EQ(recent(), (QStringList{files[5], files[4], files[3], files[2], files[1]}));
    document().load(files[3]); // again: to the top
    EXPECT_EQ(recent().first(), files[3]);
    EXPECT_EQ(recent().size(), 5);
    part<RecentFileList>("dfsMRUFileList1")->AddItem(files[2].toUpper());
    EXPECT_EQ(recent().size(), 5) << "letter case does not make another entry";

    // The entries stand at the end of the File menu, numbered.
    const QStringList menu = menuCaptions(part<QMenu>("File1"));
    const qsizetype exit = menu.indexOf("E&xit");
    ASSERT_GE(exit, 0);
    EXPECT_EQ(menu.mid(exit + 1, 1), QStringList{"-"});
    const QFontMetrics metrics(part<QMenu>("File1")->font());
    for (int i = 0; i < 5; ++i) {
        const QString caption = menu.value(exit + 2 + i);
        const QString prefix = QStringLiteral("&%1 ").arg(i + 1);
        EXPECT_TRUE(caption.startsWith(prefix)) << caption.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(caption.mid(prefix.size())), 200) << "shortened to 200 pixels";
        EXPECT_TRUE(caption.contains(QChar(0x2026))) << "long paths show an ellipsis";
    }
    EXPECT_EQ(menu.size(), exit + 1 + 1 + 5);

    // Stored under the window's key when the window goes, read at the next start.
    const QStringList before = recent();
    restart();
    EXPECT_EQ(recent(), before);
    EXPECT_TRUE(hiveText().contains("[HKEY_CURRENT_USER\\Software\\Quarvel Works\\Tickora_Manager\\Form1_MRU]"));
    EXPECT_TRUE(hiveText().contains("\"F0\"=\"" + before[0] + "\""));
}

TEST_F(Documents, ChoosingARecentFileLoadsIt)
{
    const QString a = writeFile("a.tkr", "0from a\r\n");
    const QString b = writeFile("b.tkr", "0from b\r\n");
    start({a});
    document().load(b);
    QAction* entryA = part<RecentFileList>("dfsMRUFileList1")->MenuItems().at(2); // separator, b, a
    ASSERT_TRUE(entryA->text().endsWith("a.tkr"));
    entryA->trigger();
    QApplication::processEvents();
    EXPECT_EQ(captions(), QStringList{"from a"});
    EXPECT_EQ(recent(), (QStringList{a, b}));

    // A vanished file: the error, the entry back on top, the items kept.
    QFile::remove(b);
    dlg->answers = {mrOk};
    part<RecentFileList>("dfsMRUFileList1")->MenuItems().at(2)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(lastError().left(QString("Cannot open file " + b).size()), "Cannot open file " + b);
    EXPECT_EQ(recent(), (QStringList{b, a}));
    EXPECT_EQ(captions(), QStringList{"from a"});
    EXPECT_EQ(document().file(), a);
}

TEST_F(Documents, ChoosingARecentFileAsksAboutChanges)
{
    const QString a = writeFile("a.tkr", "0from a\r\n");
    const QString b = writeFile("b.tkr", "0from b\r\n");
    start({a});
    document().load(b);
    modify();
    dlg->answers = {mrCancel};
    part<RecentFileList>("dfsMRUFileList1")->MenuItems().at(2)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(captions(), QStringList{"from b"});
    EXPECT_EQ(recent().size(), 2) << "a cancelled choice keeps its entry";
    EXPECT_EQ(dlg->questions.at(0).message, closeQuestion(b));
}

TEST_F(Documents, CommandLineArgument)
{
    const QString spaced = writeFile("my list.tkr", "0spaced\r\n");
    writeFile("-x.tkr", "0dashed\r\n");
    // A relative name is found from the folder the program was started in.
    const QString startFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(startFolder); });
    const struct {
        QStringList arguments;
        QStringList items;
        QString current;
        QString error;
    } cases[] = {
        {{"  " + spaced + "\t "}, {"spaced"}, spaced, ""}, // trimmed, blanks inside kept
        {{path("missing.tkr")}, {}, "Untitled.tkr", ""},   // ignored without a message
        // A folder is no document: refused with its reason, and the window goes on untitled.
        {{dir.path()},
         {},
         "Untitled.tkr",
         "Cannot open file " + dir.path() + " (is a folder) EFOpenError in Form1 in Tickora"},
        {{"--", "-x.tkr"}, {"dashed"}, "-x.tkr", ""}, // after "--" a name may start with '-'
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        form.reset();
        dlg->questions.clear();
        if (!c.error.isEmpty())
            dlg->answers = {mrOk};
        form = std::make_unique<MainWindow>(c.arguments);
        part<DebugLog>("DebugLog1")->setLogFile(logPath);
        form->show(); // the timers are started by the first show and run later
        EXPECT_TRUE(part<Timer>("tmrRefresh")->Enabled());
        EXPECT_TRUE(part<Timer>("fmrStayOnTopUpdate")->Enabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !part<Timer>("tmrRefresh")->Enabled(); }, 2000)) << "one-shot";
        EXPECT_EQ(captions(), c.items);
        EXPECT_EQ(document().file(), c.current);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(dlg->questions.empty());
        } else {
            ASSERT_EQ(dlg->questions.size(), 1u);
            EXPECT_EQ(dlg->questions[0].message, c.error);
            EXPECT_EQ(dlg->questions[0].kind, dkError);
        }
    }
}

TEST_F(Documents, BinaryFilesLoadByTheReadingRules)
{
    // Each line is UTF-8 where it is valid UTF-8, else Windows-1252, every
    // byte a character (a lone 0x81 included); a leading byte-order mark is
    // no character; CR LF, a lone CR, a lone LF and LF CR end lines; a first
    // character "0" or "1" is the flag, "1" alone is an empty unchecked item,
    // and a line without a flag is all caption; a NUL is a character.
    const QByteArray mixed = QByteArray("\xEF\xBB\xBF"
                                        "1tick\r\n"
                                        "1\x01\t\x1F\x7F\r"
                                        "0\x80\x81\x9F\xA0\xFF\n"
                                        "\r"
                                        "1\r\n"
                                        "1\xC3\xA9\r\n"
                                        "1\xE9t\xE9")
                           + '\0' + "1hidden\r\n0more\r\n";

    // Every byte from 1 to 255 once: lines end at the LF (10) and the CR (13).
    QByteArray everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += char(b);
    // The third line's caption: 0x0F..0x7F and 0xA0..0xFF are the same code
    // points, 0x80..0x9F the Windows-1252 characters (five undefined kept).
    QString low, high;
    for (int b = 0x0F; b < 0x80; ++b)
        low += QChar(b);
    for (int b = 0xA0; b < 0x100; ++b)
        high += QChar(b);
    const QString cp1252High = QStringLiteral(
        "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
        "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178");

    const struct {
        const char* name;
        QByteArray bytes;
        QStringList shown; // in the alphabetical order the window starts with
        const char* status;
    } cases[] = {
        {"mixed",
         mixed,
         {"", "", "[x] \x01\t\x1F\x7F", "more", "[x] tick", "[x] \u00E9",
          "[x] \u00E9t\u00E9" + QString(QChar(0)) + "1hidden", "\u20AC\u0081\u0178\u00A0\u00FF"},
         "4 checked of 8"},
        {"every byte",
         everyByte,
         {"\x01\x02\x03\x04\x05\x06\x07\x08\t", "\x0B\x0C", QChar(0x0E) + low + cp1252High + high},
         "0 checked of 3"},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document().load(writeFile("binary.bin", c.bytes));
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(statusBar()->PanelText(1), c.status);
        EXPECT_FALSE(document().isModified());
        EXPECT_TRUE(dlg->questions.empty());
    }
}

TEST_F(Documents, SlowHugeFileLoadsEveryLine)
{
    start();
    // About 100 MB in 4 million lines.
    QByteArray line("0an item of the big list\r\n");
    QByteArray big;
    big.reserve(line.size() * 4'000'000);
    for (int i = 0; i < 4'000'000; ++i)
        big += line;
    document().load(writeFile("big.tkr", big));
    EXPECT_EQ(list()->Items()->Count(), 4'000'000);
    EXPECT_EQ(statusBar()->PanelText(1), "0 checked of 4000000");
}

TEST_F(Documents, SettingsLandInTheWindowsKeys)
{
    start();
    form->setGeometry(120, 90, 640, 420);
    part<StorageString>("ssImportDir")->setTheString(QStringLiteral("/home/x/imports"));
    part<QCheckBox>("chkStayOnTop")->setChecked(true);
    EXPECT_TRUE(closeWindow());
    const QString hive = hiveText();
    const QString key = "[HKEY_CURRENT_USER\\Software\\Quarvel Works\\Tickora_Manager\\Form1]";
    const QString bar = "[HKEY_CURRENT_USER\\Software\\Quarvel Works\\Tickora_Manager\\Form1.Dock971.Toolbar971]";
    ASSERT_TRUE(hive.contains(key)) << hive.toStdString();
    EXPECT_TRUE(hive.contains("\"ssImportDir\"=\"/home/x/imports\""));
    EXPECT_TRUE(hive.contains(bar + "\r\n\"chkStayOnTop\"=\"1\"\r\n")) << hive.toStdString();
    for (const char* v : {"_Top", "_Left", "_Height", "_Width"})
        EXPECT_TRUE(hive.contains(QStringLiteral("\"%1\"=").arg(v))) << v;
    // No other section holds values.
    EXPECT_EQ(hive.count("[HKEY_CURRENT_USER\\Software\\Quarvel Works\\Tickora_Manager\\"), 2) << hive.toStdString();
    EXPECT_EQ(part<FormSettings>("FormSettings1")->RegistryPath(), "Software\\Quarvel Works\\Tickora_Manager");

    const QRect placed = form->geometry();
    restart();
    EXPECT_EQ(form->geometry().size(), placed.size());
    EXPECT_TRUE(part<QCheckBox>("chkStayOnTop")->isChecked());
    EXPECT_EQ(part<StorageString>("ssImportDir")->TheString(), "/home/x/imports");
}

TEST_F(Documents, UnwritableSettingsAreReportedAndTheWindowStillCloses)
{
    start();
    // A file where the maker's folder should be: nothing can be stored.
    QDir(dir.filePath("config/Quarvel Works")).removeRecursively();
    // The folder has to be removed first, or no file of that name could be made.
    writeFile("config/Quarvel Works", "in the way");
    dlg->answers = {mrOk};
    // The error is shown and confirmed, and the close still goes through.
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(lastError().startsWith("Failed to create key")) << lastError().toStdString();
}

namespace {
// Lets a child process running as another user reach the test's folder.
void openToOthers(const QString& folder) { QFile::setPermissions(folder, QFile::Permissions(0x7755)); }
} // namespace

TEST_F(Documents, SaveOnAFullDiskKeepsTheOldFileAndShowsTheError)
{
    const QByteArray old = "1Milk\r\n0Bread\r\n";
    const QString file = writeFile("shop.tkr", old);
    start({file});
    fill({"Tea"});
    modify();
    // A two-item document is far below any write buffer; the disk is full all the same.
    const std::string result = onFullDisk(8, [&] {
        part<DebugLog>("DebugLog1")->setEnabled(false); // the log lives on the same full disk
        dlg->answers = {mrOk};
        saveNow();
        return (lastError() + (document().isModified() ? " | modified | " : " | clean | ") + statusBar()->PanelText(0)
                + " | " + shown().join(","))
            .toStdString();
    });
    EXPECT_EQ(result,
              "Stream write error (" + file.toStdString()
                  + ": file too large) EWriteError in Save1 in Tickora | modified | Modified | Bread,[x] Milk,Tea");
    EXPECT_EQ(readFile(file), old);
    EXPECT_EQ(QDir(dir.path()).entryList({"shop.tkr*"}, QDir::Files), QStringList{"shop.tkr"});
}

// A save that fails says, in the error dialog, which file and why, as the
// system said it; the file is left as it was and the list stays modified.
struct FailedSaveCase {
    const char* name;
    // Puts the obstacle in the way of the document `file`, opened from it.
    std::function<void(const QString& file)> obstruct;
    const char* reason;
};

class FailedSave : public Documents, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSave, SaysWhichFileAndWhy)
{
    const FailedSaveCase& c = GetParam();
    openToOthers(dir.path());
    const QString file = writeFile("shop.tkr", "1Milk\r\n0Bread\r\n");
    openToOthers(file);
    start({file});
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->windowHandle(), Qt::Key_Down);
    QTest::keyClick(form->windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(document().isModified());
    c.obstruct(file);
    const std::string result = inChild([&] {
        part<DebugLog>("DebugLog1")->setEnabled(false);
        dlg->answers = {mrOk};
        QTest::keyClick(form->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        waitForSave();
        return (lastError() + (document().isModified() ? " | modified" : " | clean")).toStdString();
    });
    EXPECT_EQ(result, "Cannot create file " + file.toStdString() + " (" + c.reason
                          + ") EFCreateError in Save1 in Tickora | modified");
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSave,
                         ::testing::Values(FailedSaveCase{"ReadOnlyDocument",
                                                          [](const QString& file) {
                                                              QFile::setPermissions(file, QFile::ReadOwner
                                                                                              | QFile::ReadOther);
                                                          },
                                                          "permission denied"},
                                           FailedSaveCase{"FolderInPlaceOfTheDocument",
                                                          [](const QString& file) {
                                                              ASSERT_TRUE(QFile::remove(file));
                                                              ASSERT_TRUE(QDir().mkdir(file));
                                                          },
                                                          "is a directory"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Documents, WritableDocumentInAReadOnlyFolderIsSavedInPlace)
{
    openToOthers(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
    const QString file = writeFile("shared/shop.tkr", "1Milk\r\n0Bread\r\n");
    QFile::setPermissions(file, QFile::Permissions(0x6666));
    start({file});
    fill({"Tea"});
    modify();
    QFile::setPermissions(path("shared"), QFile::Permissions(0x5555));
    const std::string result = inChild([&] {
        part<DebugLog>("DebugLog1")->setEnabled(false);
        dlg->answers = {mrOk};
        saveNow();
        return (lastError() + (document().isModified() ? "modified" : "clean")).toStdString();
    });
    QFile::setPermissions(path("shared"), QFile::Permissions(0x7755));
    EXPECT_EQ(result, "clean");
    EXPECT_EQ(readFile(file), "0Bread\r\n1Milk\r\n0Tea\r\n");
}

TEST_F(Documents, RecentFilesThatCannotBeStoredAreLogged)
{
    const QString file = writeFile("shop.tkr", "1Milk\r\n");
    start({file});
    // A file where the maker's folder should be: the list cannot be stored at exit.
    QDir(dir.filePath("config/Quarvel Works")).removeRecursively();
    writeFile("config/Quarvel Works", "in the way");
    document().setModified(false);
    form.reset();
    QStringList stored;
    for (const QString& m : logMessages())
        if (m.startsWith("Recent files not stored"))
            stored << m;
    EXPECT_EQ(stored, QStringList{"Recent files not stored: Failed to create key "
                                  "Software\\Quarvel Works\\Tickora_Manager\\Form1_MRU"});
}

// Save writes on a worker: meanwhile the window stays live, what is done
// there is kept and leaves the list modified, and undone it shows the list
// as saved; a second Save writes the last state after the first.
TEST_F(Documents, TheWindowStaysLiveWhileSaveWritesAndKeepsWhatIsDoneMeanwhile)
{
    const QString file = writeFile("shop.tkr", "0Bread\r\n0Milk\r\n");
    start({file});
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->windowHandle(), Qt::Key_Down);
    QTest::keyClick(form->windowHandle(), Qt::Key_Space); // ticks Bread
    ASSERT_EQ(shown(), (QStringList{"[x] Bread", "Milk"}));
    WriterGate gate(document());
    QTest::keyClick(form->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(document().isSaving());
    EXPECT_EQ(statusBar()->PanelText(0), "Modified") << "until the file is written";
    QTest::keyClick(form->windowHandle(), Qt::Key_Down);
    QTest::keyClick(form->windowHandle(), Qt::Key_Space); // ticks Milk while the file is written
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "[x] Milk"}));
    EXPECT_EQ(readFile(file), "0Bread\r\n0Milk\r\n");
    gate.open();
    waitForSave();
    EXPECT_EQ(readFile(file), "1Bread\r\n0Milk\r\n");
    EXPECT_TRUE(document().isModified());
    EXPECT_EQ(statusBar()->PanelText(0), "Modified");
    EXPECT_TRUE(action("Save1")->isEnabled());
    action("Undo1")->trigger();
    EXPECT_FALSE(document().isModified()) << "back at the state written";
    EXPECT_EQ(statusBar()->PanelText(0), "");
    action("Redo1")->trigger();
    EXPECT_TRUE(document().isModified());
    EXPECT_TRUE(dlg->questions.empty());
}

TEST_F(Documents, TwoSavesInARowWriteTheLastState)
{
    const QString file = writeFile("shop.tkr", "0Bread\r\n0Milk\r\n");
    start({file});
    WriterGate gate(document());
    itemCalled("Bread")->setChecked(true);
    action("Save1")->trigger();
    itemCalled("Milk")->setChecked(true);
    refresh();
    action("Save1")->trigger();
    action("Insertitem1")->trigger();
    list()->commitEdit();
    gate.open();
    waitForSave();
    EXPECT_EQ(readFile(file), "1Bread\r\n1Milk\r\n0New Item\r\n");
    EXPECT_FALSE(document().isModified());
    EXPECT_TRUE(dlg->questions.empty());
}

// Closed while its file is written, the window waits for the write: the
// file is whole and nothing is left to ask about.
TEST_F(Documents, ClosingDuringTheWriteWaitsForItAndTheFileIsWhole)
{
    QByteArray bytes;
    QStringList entries;
    for (int i = 0; i < 20000; ++i) {
        entries << QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0'));
        bytes += "0" + entries.back().toUtf8() + "\r\n";
    }
    const QString file = writeFile("long.tkr", bytes);
    start({file});
    itemCalled("Item 00000")->setChecked(true);
    bytes[0] = '1';
    refresh();
    // The write goes on only once the window has been asked to close.
    struct OpenAtClose : QObject {
        WriterGate* gate = nullptr;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Close)
                gate->open();
            return false;
        }
    } openAtClose;
    WriterGate gate(document());
    openAtClose.gate = &gate;
    form->installEventFilter(&openAtClose);
    action("Save1")->trigger();
    ASSERT_TRUE(document().isSaving());
    EXPECT_TRUE(closeWindow());
    form->removeEventFilter(&openAtClose);
    EXPECT_FALSE(document().isSaving());
    EXPECT_FALSE(document().isModified());
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_TRUE(dlg->questions.empty()) << "saved: no question at close";
}
