// Unsaved changes kept for recovery after a crash: the write after a change,
// its removal when the changes are saved or dropped, the offer at start,
// and the end of the desktop session.
#include "WindowFixture.h"

#include <QSignalSpy>

#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const char* const kList = "0b\r\n0a\r\n";
// The recovery file of kList with "a" ticked.
const char* const kTickedRecovery = "#Tickora recovery 1 2\r\n1a\r\n0b\r\n#6904839e\r\n";

class CrashRecovery : public WindowFixture {
protected:
    // The windows started for further crashed windows' changes are noted, not started.
    void SetUp() override
    {
        WindowFixture::SetUp();
        RecoveryKeeper::setWindowStarter([this](const QString& document) {
            startedFor << document;
            return true;
        });
    }
    void TearDown() override
    {
        RecoveryKeeper::setWindowStarter({});
        WindowFixture::TearDown();
    }
    QStringList startedFor;
    // Starts the window with short waits before a recovery write.
    void startActive(const QStringList& arguments = {}, int quietMs = 20)
    {
        start(arguments);
        keeper().setDelays(quietMs, 60000);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    RecoveryKeeper& keeper() { return *form->findChild<RecoveryKeeper*>(); }
    void press(Qt::Key key)
    {
        QTest::keyClick(form->windowHandle(), key);
        QApplication::processEvents();
    }
    // Ticks "a", the first item, from the keyboard.
    void tickFirst()
    {
        press(Qt::Key_Down);
        press(Qt::Key_Space);
        ASSERT_TRUE(document().isModified());
    }
    bool recoveryWritten()
    {
        return QTest::qWaitFor(
            [this] {
                const RecoveryStore& s = keeper().store();
                return !s.writing() && !s.currentFile().isEmpty() && QFile::exists(s.currentFile());
            },
            5000);
    }
    // Recovery files in the user's state folder, by their ending.
    QStringList recoveryFiles(const QString& ending = QStringLiteral(".tkr")) const
    {
        return QDir(path("state/Tickora/recovery")).entryList({QLatin1Char('*') + ending}, QDir::Files);
    }
    // The window goes as it does when the program is killed: without closing.
    void crash() { form.reset(); }
    // A document last written an hour ago, so that what follows is newer.
    QString oldDocument(const char* bytes = kList)
    {
        const QString p = writeFile("list.tkr", bytes);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        return p;
    }
    // Edits the document, waits for the recovery write and crashes.
    void crashWithATick(const QString& doc)
    {
        startActive({doc});
        tickFirst();
        ASSERT_TRUE(recoveryWritten());
        crash();
    }
    QString question(const QString& file) const
    {
        return "Tickora was not closed properly. Recover the unsaved changes to " + file + "?";
    }
    // Two windows of `doc` edited differently, then both gone without closing:
    // the first ticks "a", the second, a second later, "b".
    void crashTwoWindows(const QString& doc)
    {
        startActive({doc});
        tickFirst();
        ASSERT_TRUE(recoveryWritten());
        std::unique_ptr<MainWindow> first = std::move(form);
        QTest::qWait(1100); // file times tell the newer apart
        startActive({doc});
        EXPECT_TRUE(dlg->questions.empty()) << "the first is still running";
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Space);
        ASSERT_TRUE(recoveryWritten());
        crash();
        first.reset();
        ASSERT_EQ(recoveryFiles().size(), 2);
    }
};

TEST_F(CrashRecovery, AChangeIsWrittenAfterTheWaitAndALoadIsNot)
{
    const QString doc = oldDocument();
    startActive({doc}, 300);
    QTest::qWait(500);
    EXPECT_EQ(recoveryFiles(), QStringList()); // opened, not changed
    tickFirst();
    EXPECT_EQ(recoveryFiles(), QStringList()); // not at once
    ASSERT_TRUE(recoveryWritten());
    EXPECT_EQ(recoveryFiles().size(), 1);
    EXPECT_EQ(readFile(keeper().store().currentFile()), QByteArray(kTickedRecovery));
    EXPECT_EQ(readFile(doc), QByteArray(kList)); // the document is left alone
}

TEST_F(CrashRecovery, SavedOrDroppedChangesLeaveNoRecoveryFile)
{
    struct Case {
        const char* name;
        std::deque<TModalResult> answers;
        std::function<void()> act;
        bool kept;
    };
    const Case cases[] = {
        {"Save", {}, [this] { saveNow(); }, false},
        {"New, not saving", {mrNo}, [this] { action("New1")->trigger(); }, false},
        {"Open, not saving",
         {mrNo},
         [this] {
             dlg->files = {writeFile("other.tkr", "0c\r\n")};
             action("Open1")->trigger();
         },
         false},
        {"Close, not saving", {mrNo}, [this] { EXPECT_TRUE(closeWindow()); }, false},
        {"Close, saving", {mrYes}, [this] { EXPECT_TRUE(closeWindow()); }, false},
        {"Close cancelled", {mrCancel}, [this] { EXPECT_FALSE(closeWindow()); }, true},
        {"New cancelled", {mrCancel}, [this] { action("New1")->trigger(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startActive({oldDocument()});
        tickFirst();
        ASSERT_TRUE(recoveryWritten());
        dlg->answers = c.answers;
        c.act();
        EXPECT_TRUE(dlg->answers.empty());
        EXPECT_EQ(recoveryFiles().size(), c.kept ? 1 : 0);
        EXPECT_EQ(recoveryFiles(QStringLiteral(".path")).size(), c.kept ? 1 : 0);
        document().setModified(false);
        form.reset();
        QDir(path("state")).removeRecursively();
    }
}

TEST_F(CrashRecovery, YesRestoresTheChangesAsUnsavedChangesOfTheDocument)
{
    const QString doc = oldDocument();
    crashWithATick(doc);
    dlg->answers = {mrYes};
    startActive({doc});
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(dlg->questions[0].message, question(doc));
    EXPECT_EQ(shown(), (QStringList{"[x] a", "b"}));
    EXPECT_TRUE(document().isModified());
    EXPECT_EQ(document().file(), doc);
    EXPECT_EQ(statusBar()->PanelText(0), QStringLiteral("Modified"));
    EXPECT_TRUE(action("Save1")->isEnabled());
    // Undoing a later change leaves the recovered ones unsaved.
    QTest::keyClick(form->windowHandle(), Qt::Key_Down);
    QTest::keyClick(form->windowHandle(), Qt::Key_Space);
    QTest::keySequence(form->windowHandle(), QKeySequence::Undo);
    EXPECT_EQ(shown(), (QStringList{"[x] a", "b"}));
    EXPECT_TRUE(document().isModified());
    // Still kept for recovery, now as this window's; a save puts the changes
    // into the document and ends it.
    EXPECT_EQ(recoveryFiles().size(), 1);
    saveNow();
    EXPECT_EQ(readFile(doc), QByteArray("1a\r\n0b\r\n"));
    EXPECT_EQ(recoveryFiles(), QStringList());
}

TEST_F(CrashRecovery, NoKeepsTheChangesAsideUntilTheDocumentIsSaved)
{
    const QString doc = oldDocument();
    crashWithATick(doc);
    dlg->answers = {mrNo};
    startActive({doc});
    EXPECT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(shown(), (QStringList{"a", "b"}));
    EXPECT_FALSE(document().isModified());
    const QStringList aside = recoveryFiles(QStringLiteral(".declined.tkr"));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(recoveryFiles(), aside); // renamed, nothing else
    EXPECT_EQ(readFile(path("state/Tickora/recovery/" + aside[0])), QByteArray(kTickedRecovery));
    crash();
    // Not offered again.
    startActive({doc});
    EXPECT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(recoveryFiles(), aside);
    tickFirst();
    saveNow();
    EXPECT_EQ(recoveryFiles(), QStringList());
}

TEST_F(CrashRecovery, EachCrashedWindowsChangesAreOfferedInAWindowOfTheirOwn)
{
    const QString doc = oldDocument();
    crashTwoWindows(doc);
    // The newest first; Yes takes them into this window, and another window
    // is started for the rest.
    dlg->answers = {mrYes};
    startActive({doc});
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_TRUE(dlg->questions[0].message.startsWith(question(doc) + "\n\nChanges of window 1 of 2, last kept "))
        << dlg->questions[0].message.toStdString();
    EXPECT_TRUE(dlg->questions[0].message.endsWith(": 2 items.")) << dlg->questions[0].message.toStdString();
    EXPECT_EQ(shown(), (QStringList{"a", "[x] b"}));
    EXPECT_EQ(startedFor, QStringList{doc});
    std::unique_ptr<MainWindow> second = std::move(form);
    // That window finds the one left, the other now taken, and offers it.
    dlg->questions.clear();
    dlg->answers = {mrYes};
    startActive({doc});
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(dlg->questions[0].message, question(doc));
    EXPECT_EQ(shown(), (QStringList{"[x] a", "b"}));
    EXPECT_TRUE(document().isModified());
    EXPECT_EQ(startedFor, QStringList{doc}) << "no more are left";
    // Both are kept for recovery as the windows' own, nothing set aside.
    EXPECT_EQ(recoveryFiles().size(), 2);
    EXPECT_EQ(recoveryFiles(QStringLiteral(".declined.tkr")), QStringList());
    second->document().setModified(false);
}

TEST_F(CrashRecovery, NoToOneWindowsChangesAsksAboutTheNextInTheSameWindow)
{
    const QString doc = oldDocument();
    crashTwoWindows(doc);
    dlg->answers = {mrNo, mrYes};
    startActive({doc});
    ASSERT_EQ(dlg->questions.size(), 2u);
    EXPECT_TRUE(dlg->questions[1].message.startsWith(question(doc) + "\n\nChanges of window 2 of 2, last kept "));
    EXPECT_EQ(shown(), (QStringList{"[x] a", "b"}));
    EXPECT_TRUE(startedFor.isEmpty());
    // Only the one declined is set aside.
    EXPECT_EQ(recoveryFiles(QStringLiteral(".declined.tkr")).size(), 1);
    EXPECT_EQ(recoveryFiles().size(), 2);
}

// A recovery file cut short is offered only for the items it still holds,
// and said to be damaged; one that holds none is not offered and stays.
TEST_F(CrashRecovery, ADamagedFileIsOfferedAsWhatItIs)
{
    struct Case {
        const char* name;
        int keptLines; // of the recovery file: the header, 16 items, a check line, ...
        const char* message;
        int items;
    } cases[] = {
        {"16 of 20 readable", 18,
         "\n\nTheir recovery file is damaged: 16 of 20 items readable; Yes recovers only those.", 16},
        {"none readable", 17, nullptr, 0},
    };
    QByteArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty += "0item " + QByteArray::number(100 + i) + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString doc = oldDocument(twenty.constData());
        crashWithATick(doc);
        const QString data = path("state/Tickora/recovery/" + recoveryFiles()[0]);
        QByteArray bytes = readFile(data);
        qsizetype at = 0;
        for (int i = 0; i < c.keptLines; ++i)
            at = bytes.indexOf('\n', at) + 1;
        bytes.truncate(at);
        writeFile("state/Tickora/recovery/" + recoveryFiles()[0], bytes);
        dlg->questions.clear();
        dlg->answers = {mrYes};
        startActive({doc});
        if (c.message) {
            ASSERT_EQ(dlg->questions.size(), 1u);
            EXPECT_EQ(dlg->questions[0].message, question(doc) + c.message);
            EXPECT_EQ(shown().size(), c.items);
            EXPECT_EQ(shown().first(), "[x] item 100");
            EXPECT_TRUE(document().isModified());
        } else {
            EXPECT_TRUE(dlg->questions.empty());
            EXPECT_EQ(shown().size(), 20) << "the document as it is";
            EXPECT_FALSE(document().isModified());
            EXPECT_EQ(readFile(data), bytes) << "left as it is";
        }
        document().setModified(false);
        form.reset();
        QDir(path("state")).removeRecursively();
    }
}

TEST_F(CrashRecovery, ChangesOfAWindowStillOpenAreNotOffered)
{
    const QString doc = oldDocument();
    startActive({doc});
    tickFirst();
    ASSERT_TRUE(recoveryWritten());
    std::unique_ptr<MainWindow> first = std::move(form);
    startActive({doc});
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_EQ(shown(), (QStringList{"a", "b"}));
    EXPECT_EQ(recoveryFiles().size(), 1);
    first->document().setModified(false);
}

TEST_F(CrashRecovery, ChangesOlderThanTheDocumentAreNotOffered)
{
    const QString doc = oldDocument();
    crashWithATick(doc);
    // Writing the document again gives it the present time, later than the recovery write, so the
    // recovered tick is out of date.
    writeFile("list.tkr", "0saved elsewhere\r\n"); // written after the recovery
    startActive({doc});
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_EQ(shown(), (QStringList{"saved elsewhere"}));
}

TEST_F(CrashRecovery, AnUntitledDocumentIsOfferedWhenStartedWithoutOne)
{
    startActive();
    fill({"[x] first"});
    action("Insertitem1")->trigger(); // "New Item", its rename open
    ASSERT_TRUE(recoveryWritten());
    crash();
    dlg->answers = {mrYes};
    startActive();
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(dlg->questions[0].message, question("Untitled.tkr"));
    EXPECT_EQ(shown(), (QStringList{"[x] first", "New Item"}));
    EXPECT_EQ(document().file(), QStringLiteral("Untitled.tkr"));
    EXPECT_TRUE(document().isModified());
}

TEST_F(CrashRecovery, LogoutAsksTheCloseQuestionWhenAllowed)
{
    struct Case {
        TModalResult answer;
        bool cancelled;
        bool modifiedAfter;
        int recoveryFilesAfter;
        QByteArray document;
    } cases[] = {
        {mrCancel, true, true, 1, kList},
        {mrNo, false, false, 0, kList},
        {mrYes, false, false, 0, "1a\r\n0b\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const QString doc = oldDocument();
        startActive({doc});
        tickFirst();
        ASSERT_TRUE(recoveryWritten());
        dlg->answers = {c.answer};
        bool cancelled = false;
        form->FormCommitData([] { return true; }, [&] { cancelled = true; });
        ASSERT_EQ(dlg->questions.size(), 1u);
        EXPECT_EQ(dlg->questions[0].message,
                  "The contents of " + doc + " have changed. Do you want to save the changes?");
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(document().isModified(), c.modifiedAfter);
        EXPECT_EQ(recoveryFiles().size(), c.recoveryFilesAfter);
        EXPECT_EQ(readFile(doc), c.document);
        dlg->questions.clear();
        document().setModified(false);
        form.reset();
        QDir(path("state")).removeRecursively();
    }
}

TEST_F(CrashRecovery, LogoutWithoutQuestionsWritesTheChangesAtOnce)
{
    const QString doc = oldDocument();
    startActive({doc}, 60000); // the wait after the change is not over
    tickFirst();
    EXPECT_EQ(recoveryFiles(), QStringList());
    bool cancelled = false;
    form->FormCommitData([] { return false; }, [&] { cancelled = true; });
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(dlg->questions.empty());
    ASSERT_EQ(recoveryFiles().size(), 1);
    EXPECT_EQ(readFile(keeper().store().currentFile()), QByteArray(kTickedRecovery));
    // The session ends; the next start offers the changes.
    crash();
    dlg->answers = {mrYes};
    startActive({doc});
    EXPECT_EQ(shown(), (QStringList{"[x] a", "b"}));
}

TEST_F(CrashRecovery, LogoutWithoutChangesAsksNothing)
{
    startActive({oldDocument()});
    bool asked = false, cancelled = false;
    // The assignment returns true, so the callable allows questions and also records that it was
    // called.
    form->FormCommitData([&] { return asked = true; }, [&] { cancelled = true; });
    EXPECT_FALSE(asked); // the session manager is not even asked for the user
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_EQ(recoveryFiles(), QStringList());
}

// A recovery folder that cannot be written (a file in its place) is said
// once, in the status bar, with its reason; the editing and Save go on.
TEST_F(CrashRecovery, ARecoveryFolderThatCannotBeWrittenIsSaidOnce)
{
    QDir().mkpath(path("state/Tickora"));
    writeFile("state/Tickora/recovery", "not a folder");
    const QString doc = oldDocument();
    startActive({doc});
    QSignalSpy told(&keeper(), &RecoveryKeeper::cannotKeep);
    tickFirst();
    ASSERT_TRUE(told.wait(5000));
    EXPECT_EQ(statusBar()->Note(), "Unsaved changes cannot be kept for recovery");
    EXPECT_TRUE(statusBar()->findChild<QLabel*>("Note")->toolTip().startsWith("Cannot create file "))
        << "the reason, which does not fit beside the panels";
    press(Qt::Key_Space); // and again: the log has it, the user was told
    QTest::qWait(200);
    EXPECT_EQ(told.count(), 1);
    EXPECT_GE(logMessages().filter("The unsaved changes were not written for recovery: ").size(), 2);
    QTest::keyClick(form->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    waitForSave();
    QApplication::processEvents();
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_EQ(readFile(doc), QByteArray("0a\r\n0b\r\n"));
    EXPECT_FALSE(document().isModified());
}

// A write that fails on the worker, after the folder and its lock were
// made (a link in the recovery file's place), is said as it ends, not at
// the next change, which may never come; the link stays as it was.
TEST_F(CrashRecovery, AWriteThatFailsOnTheWorkerIsSaidWithoutAnotherChange)
{
    const QString doc = oldDocument();
    const QString notes = writeFile("notes.tkr", "1Call the bank\r\n");
    startActive({doc});
    const RecoveryStore& store = keeper().store();
    ASSERT_TRUE(QDir().mkpath(store.folder()));
    const QString own = store.folder() + u'/' + recoveryBaseName(recoveryDocumentKey(doc, false), store.instance())
                      + ".tkr";
    ASSERT_TRUE(QFile::link(notes, own));
    QSignalSpy told(&keeper(), &RecoveryKeeper::cannotKeep);
    tickFirst();
    ASSERT_TRUE(told.wait(5000));
    EXPECT_TRUE(told.first().first().toString().contains("symbolic link"))
        << told.first().first().toString().toStdString();
    EXPECT_EQ(statusBar()->Note(), "Unsaved changes cannot be kept for recovery");
    EXPECT_EQ(readFile(notes), QByteArray("1Call the bank\r\n"));
    EXPECT_EQ(QFile::symLinkTarget(own), notes);
}

} // namespace
