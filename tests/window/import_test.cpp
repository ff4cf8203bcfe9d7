// Text import in the main window: a plain text file becomes a new, untitled
// checklist. The menu item is hidden, so the tests run its handler as the
// menu would, with unhandled errors going to the application's handler.
#include "WindowFixture.h"

#include "TestFiles.h"
#include "document/ImportCleanup.h"
#include "settings/FormSettings.h"
#include "storage/TextFile.h"
#include "widgets/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

// Every file under a folder with its bytes, to see that nothing was touched.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    // Keyed by full path, so two snapshots are equal when the same files hold the same bytes. A
    // file added, removed, renamed or rewritten makes them differ; a new empty folder does not.
    std::map<QString, QByteArray> files;
    // Without Hidden and System the iterator would pass over dot files, and a hidden file left
    // behind by an import would go unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        files[f] = readBytes(f);
    }
    return files;
}

} // namespace

// Fixture for a round of import: a test opens a document, writes a text file under "in", queues
// the answers in `dlg` and calls runImport. It then compares the list, the document, the stored
// folder and the files on disk.
class Import : public WindowFixture {
protected:
    // The folder exists before the test body runs, so importFile can write there and snapshot can
    // list it. If it cannot be made, the fatal failure here keeps the body from running.
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkpath("in"));
    }
    // A file in the folder the imports come from.
    QString importFile(const QString& name, const QByteArray& bytes) const { return writeFile("in/" + name, bytes); }
    // Chooses `file` in the import dialog (nullopt: Cancel).
    void runImport(const std::optional<QString>& file)
    {
        dlg->files.push_back(file);
        // The action is also handed to runGuarded, and its name turns up in the error text the
        // tests expect: "EFOpenError in Import1 in Tickora".
        runGuarded(action("Import1"), [this] { action("Import1")->trigger(); });
    }
    // A named document on disk, shown with a change not yet saved.
    QString openModified()
    {
        // The leading digit of a document line is the check mark, 0 for unchecked and 1 for
        // checked. The disk holds just "mine", while the window shows "mine" and "unsaved", so a
        // later read of the file tells whether a save took place.
        const QString doc = writeFile("mine.tkr", "0mine\r\n");
        start({doc});
        fill({"unsaved"});
        document().setModified(true);
        refresh();
        return doc;
    }
    // The state after a refused or failed import, and also after one whose lines were all dropped.
    // The stored folder is left to the callers, because a refusal keeps the old one and an import
    // that ends in an empty list stores the new one.
    void expectEmptyUntitled()
    {
        EXPECT_EQ(captions(), QStringList{});
        EXPECT_EQ(document().file(), "Untitled.tkr");
        EXPECT_FALSE(document().isModified());
        EXPECT_EQ(form->windowTitle(), "Untitled.tkr - Tickora");
    }
    // `name` is the document's full path when it has been saved before, as openModified returns
    // it.
    QString changesQuestion(const QString& name) const
    {
        return "The contents of " + name + " have changed. Do you want to save the changes?";
    }
};

TEST_F(Import, KeptLinesBecomeUncheckedItemsOfAnUntitledList)
{
    const QString doc = writeFile("mine.tkr", "1old item\r\n");
    start({doc});
    // Eight lines with mixed endings. "  Milk  " loses its outer blanks, the empty and blank lines
    // go, and so does "x", a single character. "Bread\teggs" loses the tab in front but keeps the
    // one inside. The second "Milk" stays, as duplicates are not merged, which leaves four items.
    const QString file = importFile("shop.txt", "  Milk  \r\n\r\nx\n\tBread\teggs\r \r\nMilk\r\nCafé\r\n\r\n");
    const auto before = snapshot(dir.path() + "/in");
    runImport(file);

    EXPECT_TRUE(dlg->questions.empty());
    ASSERT_EQ(dlg->fileRequests.size(), 1u);
    EXPECT_EQ(dlg->fileRequests[0].filter, "Text files (*.txt)|*.txt|All files (*.*)|*.*");
    EXPECT_EQ(dlg->fileRequests[0].filterIndex, 1);
    EXPECT_TRUE(dlg->fileRequests[0].fileMustExist);
    EXPECT_EQ(dlg->fileRequests[0].initialDir, "") << "nothing imported yet";

    // Shown in the order of the sort mode, as after opening a document.
    EXPECT_EQ(shown(), (QStringList{"Bread\teggs", "Café", "Milk", "Milk"}));
    EXPECT_EQ(document().file(), "Untitled.tkr");
    EXPECT_FALSE(document().isModified());
    EXPECT_EQ(form->windowTitle(), "Untitled.tkr - Tickora");
    EXPECT_EQ(statusBar()->PanelText(0), "");
    EXPECT_EQ(statusBar()->PanelText(1), "0 checked of 4");
    EXPECT_EQ(part<StorageString>("ssImportDir")->TheString(), dir.path() + "/in");
    // The list that was open is replaced in the window only; its file must not be written over by
    // the import.
    EXPECT_EQ(readFile(doc), "1old item\r\n");
    EXPECT_EQ(snapshot(dir.path() + "/in"), before);
}

TEST_F(Import, CancelledDialogChangesNothing)
{
    const QString doc = openModified();
    // A made-up folder is enough, since the test looks just at the text handed to the dialog.
    part<StorageString>("ssImportDir")->setTheString("/somewhere");
    runImport(std::nullopt);
    EXPECT_EQ(dlg->fileRequests.at(0).initialDir, "/somewhere");
    EXPECT_TRUE(dlg->questions.empty()) << "no question before the file is chosen";
    EXPECT_EQ(captions(), (QStringList{"mine", "unsaved"}));
    EXPECT_EQ(document().file(), doc);
    EXPECT_TRUE(document().isModified());
}

TEST_F(Import, RefusalsLeaveAnEmptyUntitledListAndTheFolder)
{
    // One character over the limit of 127.
    const QString tooLong = QString(128, 'x');
    // A final line break starts no further line, so "Milk\r\n" counts as one. The nul case passes
    // its length of 3, because a plain literal would end at the nul and give an empty file, which
    // has another message. In the last case the long line is the fifth of the file: dropped lines
    // count in the number reported.
    const struct {
        const char* name;
        QByteArray bytes;
        QString message; // %1: the path
    } cases[] = {
        {"empty", "", "The file %1 is empty"},
        {"one line", "Milk\r\n", "The file %1 is only has 1 line"},
        {"one line of a nul", QByteArray("\0\r\n", 3), "The file %1 is only has 1 line"},
        {"too long after dropped lines", "\r\nok\r\n \r\nx\r\n\t" + tooLong.toUtf8() + "\t\r\nok\r\n",
         "Line 5 in file %1 has more than 127 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round writes and opens the document anew, because the refusal before it has left an
        // empty untitled list.
        const QString doc = writeFile("mine.tkr", "0mine\r\n");
        start({doc});
        // A marker value: if a refused import stored its folder, this text would be replaced by
        // the path of "in".
        part<StorageString>("ssImportDir")->setTheString("/previous");
        clearLog();
        dlg->questions.clear();
        const QString file = importFile("refused.txt", c.bytes);
        dlg->answers = {mrAbort};
        runImport(file);

        const QString message = QString(c.message).arg(file);
        ASSERT_EQ(dlg->questions.size(), 1u);
        EXPECT_EQ(dlg->questions[0].message, message);
        EXPECT_EQ(dlg->questions[0].kind, dkError);
        EXPECT_EQ(dlg->questions[0].buttons, dbAbort);
        EXPECT_TRUE(logMessages().contains("Error=\"" + message + "\"")) << logMessages().join('\n').toStdString();
        // The refusal does not bring the old list back: "mine" is gone from the window, though its
        // file is unchanged.
        expectEmptyUntitled();
        EXPECT_EQ(part<StorageString>("ssImportDir")->TheString(), "/previous");
        EXPECT_EQ(readFile(doc), "0mine\r\n");
        EXPECT_EQ(readFile(file), c.bytes);
    }
}

TEST_F(Import, EveryLineDroppedGivesAnEmptyListAndStoresTheFolder)
{
    start({writeFile("mine.tkr", "0mine\r\n")});
    // Two lines, so the file is not refused as having one line; that count is taken before blank
    // lines are dropped. Both then go, and the import ends without a message.
    runImport(importFile("blank.txt", "\r\n \t\r\n"));
    EXPECT_TRUE(dlg->questions.empty());
    expectEmptyUntitled();
    EXPECT_EQ(part<StorageString>("ssImportDir")->TheString(), dir.path() + "/in");
}

TEST_F(Import, FolderOfTheLastImportSurvivesARestart)
{
    start();
    ASSERT_TRUE(QDir(dir.path()).mkpath("in/deeper"));
    runImport(importFile("deeper/a.txt", "aa\r\nbb\r\n"));
    EXPECT_EQ(part<StorageString>("ssImportDir")->TheString(), dir.path() + "/in/deeper");

    // A refused import does not move it.
    dlg->answers = {mrAbort};
    // This file lies in "in", one level above the last import, so a folder wrongly stored here
    // would show in the check after the restart.
    runImport(importFile("one.txt", "one\r\n"));
    EXPECT_TRUE(closeWindow());
    // The old window is destroyed before the next one starts, so the folder cannot come from a
    // value still held by its parts.
    form.reset();
    start();
    runImport(std::nullopt);
    // Two requests from the first window and one from the second; `dlg` outlives the window, so
    // they are counted together.
    ASSERT_EQ(dlg->fileRequests.size(), 3u);
    EXPECT_EQ(dlg->fileRequests[2].initialDir, dir.path() + "/in/deeper");
}

TEST_F(Import, MenuItemIsHiddenButWired)
{
    start();
    for (QAction* a : {action("mnubar2Import"), action("Import1"), action("mnubar1Import")})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    action("Import1")->setVisible(true);
    dlg->files = {importFile("a.txt", "aa\r\nbb\r\n")};
    // Triggered directly, without runGuarded, so that what is tried is the action's own connection
    // to the handler.
    action("Import1")->trigger();
    EXPECT_EQ(captions(), (QStringList{"aa", "bb"}));
}

// Unsaved changes are asked about once a file is chosen, as New and Open do.
TEST_F(Import, AsksAboutUnsavedChangesFirst)
{
    const QString file = importFile("a.txt", "aa\r\nbb\r\n");

    // Cancel: nothing happens, the file is not even read.
    QString doc = openModified();
    dlg->answers = {mrCancel};
    runImport(file);
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(dlg->questions[0].message, changesQuestion(doc));
    EXPECT_EQ(captions(), (QStringList{"mine", "unsaved"}));
    EXPECT_EQ(document().file(), doc);
    EXPECT_TRUE(document().isModified());
    EXPECT_EQ(part<StorageString>("ssImportDir")->TheString(), "");

    // No: the changes are dropped, the file on disk stays as it was.
    dlg->answers = {mrNo};
    // Goes on from the state Cancel left: the same document is still open and still modified, so
    // the question comes again.
    runImport(file);
    EXPECT_EQ(captions(), (QStringList{"aa", "bb"}));
    EXPECT_EQ(readFile(doc), "0mine\r\n");
    EXPECT_EQ(document().file(), "Untitled.tkr");

    // Yes: saved first, then imported.
    form.reset();
    doc = openModified();
    dlg->answers = {mrYes};
    runImport(file);
    // Both items are on disk, so the save ran before the import replaced the list.
    EXPECT_EQ(readFile(doc), "0mine\r\n0unsaved\r\n");
    EXPECT_EQ(captions(), (QStringList{"aa", "bb"}));
    EXPECT_FALSE(document().isModified());
}

TEST_F(Import, YesGoesOnOnlyWhenTheSaveWrote)
{
    start();
    fill({"unsaved"});
    document().setModified(true);
    const QString file = importFile("a.txt", "aa\r\nbb\r\n");
    // Untitled: Yes opens Save as; cancelling it stops the import.
    dlg->answers = {mrYes};
    dlg->files = {std::nullopt};
    runImport(file);
    EXPECT_EQ(captions(), QStringList{"unsaved"});
    EXPECT_TRUE(document().isModified());

    // A save that fails stops it too, after its error.
    document().setFile(path("nowhere/x.tkr"));
    dlg->answers = {mrYes, mrOk};
    runImport(file);
    EXPECT_EQ(captions(), QStringList{"unsaved"});
    EXPECT_TRUE(document().isModified());
    EXPECT_EQ(dlg->questions.back().message.left(17), "Cannot create fil");
    EXPECT_EQ(part<StorageString>("ssImportDir")->TheString(), "");
}

TEST_F(Import, FilesThatCannotBeReadEndInTheOpenError)
{
    const QString missing = path("in/vanished.txt");
    const QString folder = path("in");
    // A path with no file behind it and a folder in place of a file: neither can be opened for
    // reading, and both must give the same message.
    for (const QString& file : {missing, folder}) {
        SCOPED_TRACE(file.toStdString());
        start({writeFile("mine.tkr", "0mine\r\n")});
        part<StorageString>("ssImportDir")->setTheString("/previous");
        dlg->questions.clear();
        const auto before = snapshot(dir.path() + "/in");
        dlg->answers = {mrOk};
        runImport(file);
        ASSERT_EQ(dlg->questions.size(), 1u);
        EXPECT_EQ(dlg->questions[0].message, "Cannot open file " + file + " EFOpenError in Import1 in Tickora");
        expectEmptyUntitled();
        EXPECT_EQ(part<StorageString>("ssImportDir")->TheString(), "/previous");
        // Nothing is written to "in" in this test, so both snapshots are empty. A file created by
        // the failed open would show here.
        EXPECT_EQ(snapshot(dir.path() + "/in"), before);
        EXPECT_EQ(readFile(path("mine.tkr")), "0mine\r\n");
    }
}

TEST_F(Import, UnreadableFileEndsInTheOpenError)
{
    start({writeFile("mine.tkr", "0mine\r\n")});
    const QString file = importFile("secret.txt", "aa\r\nbb\r\n");
    // Others get the right to pass through both folders, so that the child can reach the file and
    // is stopped by the file's own permissions, not by the path to it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    QFile::setPermissions(path("in"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    QFile::setPermissions(file, QFile::Permissions());
    // The child must still be able to log.
    ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
    // Qt gives owner, user, group and other one hex digit each, hence 0x7777 and not the octal
    // 0777 of chmod.
    QFile::setPermissions(path("shared"), QFile::Permissions(0x7777));
    part<DebugLog>("DebugLog1")->setLogFile(path("shared/DebugLog.Txt"));
    // As an ordinary user (root reads everything): the window's state is
    // reported back from the child.
    const std::string result = inChild([&]() -> std::string {
        dlg->answers = {mrOk};
        runImport(file);
        return (dlg->questions.empty() ? QString("no message") : dlg->questions.back().message).toStdString() + "|"
             + captions().join(',').toStdString() + "|" + document().file().toStdString() + "|"
             + part<StorageString>("ssImportDir")->TheString().toStdString();
    });
    // Given back before readFile below, which would fail for an ordinary user while the file has
    // no permissions.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // The fields are message, captions, document and import folder. Nothing between the first two
    // bars means an empty list, and nothing after the last one means no folder was stored.
    EXPECT_EQ(result, ("Cannot open file " + file + " EFOpenError in Import1 in Tickora||Untitled.tkr|").toStdString());
    EXPECT_EQ(readFile(file), "aa\r\nbb\r\n");
}

TEST_F(Import, BinaryAndOddBytesEndInAnOutcome)
{
    // Every byte but NUL, over and over: blank runs, then 223 characters.
    QByteArray cycle;
    for (int i = 0; i < 64; ++i)
        for (int b = 1; b < 256; ++b)
            cycle += char(b);
    start();
    // The nul case gives its length, 5 + 6 + 7 = 18 bytes, so that the literal is not cut at the
    // nul, which stays inside the item. Bytes that are not valid UTF-8 are taken as one character
    // each: EF becomes "ï" and C3 becomes "Ã".
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList items; // when imported
        QString refusal;   // when refused; %1: the path
    } cases[] = {
        // A program: read as text to its first line of more than 127 characters.
        {"executable",
         readBytes(QCoreApplication::applicationFilePath()),
         {},
         "Line %2 in file %1 has more than 127 characters"},
        {"all other bytes", cycle, {}, "Line 3 in file %1 has more than 127 characters"},
        {"nul in the second line",
         QByteArray("one\r\ntw\0o\r\nthree\r\n", 18),
         {"one", "three", QString::fromUtf16(u"tw\0o", 4)},
         {}},
        {"invalid utf-8", "na\xEFve\r\n\xC3(\r\n", {"naïve", "Ã("}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->questions.clear();
        const QString file = importFile("odd.bin", c.bytes);
        if (!c.refusal.isEmpty())
            dlg->answers = {mrAbort};
        // All cases share one window. An imported list is not marked modified, so the next import
        // asks nothing about it.
        runImport(file);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(dlg->questions.empty());
            EXPECT_EQ(shown(), c.items);
        } else {
            ASSERT_EQ(dlg->questions.size(), 1u);
            QString refusal = c.refusal.arg(file);
            // The line number depends on how this test program was built, so it is worked out with
            // the import's own functions. arg() fills the lowest marker left: the path has taken
            // %1, and the number now takes %2.
            if (refusal.contains("%2")) // the line the readers find
                refusal = refusal.arg(cleanUpImport(splitLines(decodeText(c.bytes).value())).line);
            EXPECT_EQ(dlg->questions[0].message, refusal);
            expectEmptyUntitled();
        }
        EXPECT_EQ(readFile(file), c.bytes);
    }
}

TEST_F(Import, SlowHugeSingleLineIsRefused)
{
    start();
    // 100 << 20 is 104,857,600 bytes, with no line break among them.
    const QString file = importFile("huge.txt", QByteArray(100 << 20, 'x'));
    dlg->answers = {mrAbort};
    runImport(file);
    ASSERT_EQ(dlg->questions.size(), 1u);
    // The line is far over 127 characters too, but the message is the one about a single line:
    // that check comes before the one for length.
    EXPECT_EQ(dlg->questions[0].message, "The file " + file + " is only has 1 line");
    expectEmptyUntitled();
    // The size stands in for the contents here, which spares reading the whole file back.
    EXPECT_EQ(QFileInfo(file).size(), 100 << 20);
}
