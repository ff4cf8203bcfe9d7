// The open document's file changed, deleted or moved by another program:
// reloaded when nothing here is unsaved, the bar above the list when
// something is, and Save asking before it writes over the other program's
// changes.
#include "WindowFixture.h"

#include "TestFiles.h"
#include "window/ChangedFileBar.h"
#include "window/DocumentWatcher.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <cstdio>

namespace {

class ChangedFile : public WindowFixture {
protected:
    void startWith(const QByteArray& bytes)
    {
        file = writeFile("list.tkr", bytes);
        start({file});
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // As another program saves: a new file renamed over the old one.
    void writeFromOutside(const QByteArray& bytes)
    {
        const QString temp = path("list.tkr.tmp");
        writeBytes(temp, bytes);
        ASSERT_EQ(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()), 0);
    }
    void press(Qt::Key key)
    {
        QTest::keyClick(form->windowHandle(), key);
        QApplication::processEvents();
    }
    bool barShows(const QString& text)
    {
        return QTest::qWaitFor([&] { return changeBar()->isVisible() && changeBar()->Text() == text; }, 5000);
    }
    // Long enough for the watcher to have looked at anything it was told.
    static void settle() { QTest::qWait(400); }
    QStringList questionTexts() const
    {
        QStringList out;
        for (const RecordedQuestion& q : dlg->questions)
            out << q.message;
        return out;
    }
    QString theirsQuestion() const
    {
        return file + " was changed by another program. Do you want to overwrite it with your changes?";
    }
    QString file;
};

TEST_F(ChangedFile, UnmodifiedReloadsKeepingSortModeAndSelection)
{
    startWith("0Bread\r\n0Milk\r\n1Tea\r\n");
    action("SortByChecked")->trigger();
    list()->setSelected(itemCalled("Milk"));
    refresh();
    ASSERT_EQ(shown(), (QStringList{"[x] Tea", "Bread", "Milk"}));

    writeFromOutside("0Apples\r\n0Milk\r\n1Bread\r\n0Tea\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return captions().contains("Apples"); }, 5000)) << "the list was not reloaded";
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Apples", "Milk", "Tea"})) << "in the same sort mode";
    ASSERT_NE(list()->Selected(), nullptr);
    EXPECT_EQ(list()->Selected()->Caption(), "Milk");
    EXPECT_TRUE(action("Deleteitem1")->isEnabled()) << "the commands follow the kept selection";
    EXPECT_FALSE(document().isModified());
    EXPECT_EQ(statusBar()->Note(), "Reloaded: changed by another program");
    EXPECT_EQ(statusBar()->PanelText(1), "1 checked of 4");
    EXPECT_FALSE(changeBar()->isVisible());
    EXPECT_TRUE(dlg->questions.empty());
}

TEST_F(ChangedFile, ModifiedShowsTheBarAndSaveAsksBeforeWritingOverTheirs)
{
    startWith("0Bread\r\n0Milk\r\n");
    press(Qt::Key_Down);
    press(Qt::Key_Space); // ticks Bread: unsaved here
    ASSERT_TRUE(document().isModified());

    writeFromOutside("0Bread\r\n0Milk\r\n0Tea\r\n");
    ASSERT_TRUE(barShows("The file was changed by another program."));
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Milk"})) << "our changes are not dropped";
    EXPECT_EQ(QApplication::focusWidget(), list()) << "the bar takes no keyboard";
    EXPECT_TRUE(changeBar()->btnReload->isVisible());
    EXPECT_TRUE(changeBar()->btnKeepMine->isVisible());
    EXPECT_TRUE(changeBar()->btnSaveAs->isVisible());

    // Save asks; No keeps their file.
    dlg->answers = {mrNo};
    action("Save1")->trigger();
    ASSERT_EQ(questionTexts(), QStringList{theirsQuestion()});
    EXPECT_EQ(dlg->questions[0].kind, dkConfirmation);
    EXPECT_EQ(dlg->questions[0].buttons, TDialogButtons(dbYes | dbNo));
    EXPECT_EQ(readFile(file), QByteArray("0Bread\r\n0Milk\r\n0Tea\r\n"));
    EXPECT_TRUE(document().isModified());

    // Yes writes ours, and our own save is no change made by another program.
    dlg->answers = {mrYes};
    action("Save1")->trigger();
    EXPECT_EQ(readFile(file), QByteArray("1Bread\r\n0Milk\r\n"));
    EXPECT_FALSE(document().isModified());
    settle();
    EXPECT_FALSE(changeBar()->isVisible());
    EXPECT_EQ(statusBar()->Note(), "");
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Milk"}));
    press(Qt::Key_Space); // unticks Bread
    dlg->questions.clear();
    action("Save1")->trigger();
    EXPECT_TRUE(dlg->questions.empty()) << "nothing changed on disk since our save";
}

TEST_F(ChangedFile, KeepMineLetsTheNextSaveWriteWithoutAsking)
{
    startWith("0Bread\r\n");
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    writeFromOutside("0Bread\r\n0Tea\r\n");
    ASSERT_TRUE(barShows("The file was changed by another program."));
    QTest::mouseClick(changeBar()->btnKeepMine, Qt::LeftButton);
    EXPECT_FALSE(changeBar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), list());
    action("Save1")->trigger();
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_EQ(readFile(file), QByteArray("1Bread\r\n"));

    // A later change by the other program is news again.
    writeFromOutside("0Coffee\r\n");
    press(Qt::Key_Space);
    ASSERT_TRUE(barShows("The file was changed by another program."));
}

TEST_F(ChangedFile, ReloadDropsOursAfterTheSaveChangesQuestion)
{
    startWith("0Bread\r\n");
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    writeFromOutside("0Bread\r\n0Tea\r\n");
    ASSERT_TRUE(barShows("The file was changed by another program."));

    dlg->answers = {mrCancel};
    QTest::mouseClick(changeBar()->btnReload, Qt::LeftButton);
    EXPECT_EQ(questionTexts(), QStringList{"The contents of " + file + " have changed. Do you want to save the changes?"});
    EXPECT_EQ(shown(), QStringList{"[x] Bread"}) << "Cancel keeps ours";
    EXPECT_TRUE(changeBar()->isVisible());

    dlg->answers = {mrNo};
    QTest::mouseClick(changeBar()->btnReload, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"Bread", "Tea"}));
    EXPECT_FALSE(document().isModified());
    EXPECT_FALSE(changeBar()->isVisible());
}

TEST_F(ChangedFile, DeletedFileCountsAsModifiedAndSaveWritesItBack)
{
    startWith("0Bread\r\n1Milk\r\n");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(barShows("The file was deleted or moved by another program."));
    EXPECT_FALSE(changeBar()->btnReload->isVisible());
    EXPECT_TRUE(changeBar()->btnSave->isVisible());
    EXPECT_TRUE(document().isModified());
    EXPECT_EQ(statusBar()->PanelText(0), "Modified");
    EXPECT_TRUE(action("Save1")->isEnabled());
    EXPECT_EQ(shown(), (QStringList{"Bread", "[x] Milk"}));
    // A change undone is still not on disk: the list stays the only copy.
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    QTest::keySequence(form->windowHandle(), QKeySequence::Undo);
    EXPECT_EQ(shown(), (QStringList{"Bread", "[x] Milk"}));
    EXPECT_TRUE(document().isModified());

    // Closing asks; Yes writes the list back without asking about the disk.
    dlg->answers = {mrYes};
    EXPECT_TRUE(closeWindow());
    EXPECT_EQ(questionTexts(), QStringList{"The contents of " + file + " have changed. Do you want to save the changes?"});
    EXPECT_EQ(readFile(file), QByteArray("0Bread\r\n1Milk\r\n"));
}

TEST_F(ChangedFile, MovedAwayAndBackUnchangedHidesTheBar)
{
    startWith("0Bread\r\n");
    ASSERT_TRUE(QFile::rename(file, path("elsewhere.tkr")));
    ASSERT_TRUE(barShows("The file was deleted or moved by another program."));
    ASSERT_TRUE(QFile::rename(path("elsewhere.tkr"), file));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !changeBar()->isVisible(); }, 5000)) << "the file is back as it was";
    // Watched again: a change now reaches the window.
    writeFromOutside("0Tea\r\n");
    EXPECT_TRUE(barShows("The file was changed by another program."));
}

TEST_F(ChangedFile, NewDocumentStopsWatchingTheOldFile)
{
    startWith("0Bread\r\n");
    action("New1")->trigger();
    writeFromOutside("0Tea\r\n");
    settle();
    EXPECT_EQ(shown(), QStringList{});
    EXPECT_FALSE(changeBar()->isVisible());
    EXPECT_TRUE(form->findChild<DocumentWatcher*>()->watchedPaths().isEmpty());
}

} // namespace
