// The open document's file changed, deleted or moved by another program:
// reloaded when nothing here is unsaved, the bar above the list when
// something is, and Save asking before it writes over the other program's
// changes.
#include "WindowFixture.h"

#include "TestFiles.h"
#include "document/BackgroundMerge.h"
#include "document/ChecklistDocument.h"
#include "document/VersionStore.h"
#include "window/ChangedFileBar.h"
#include "window/DocumentWatcher.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <cstdio>
#include <future>
#include <utility>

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
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->windowHandle(), key, modifiers);
        QApplication::processEvents();
    }
    // The focused item renamed from the keyboard: F2, all selected, the
    // caption typed, Enter. False when no editor opened.
    bool renameFocusedTo(const QString& caption)
    {
        press(Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        if (!qobject_cast<QLineEdit*>(editor))
            return false;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, caption);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        return true;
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
    static QByteArray theirBytes() { return "0Apples\r\n0Bread\r\n1Milk\r\n0Tea\r\n"; }
    // Ours ticks Bread and inserts Eggs, unsaved; then another program
    // removes Jam, ticks Milk and adds Apples and Tea.
    void startEditedOnBothSides()
    {
        startWith("0Bread\r\n0Jam\r\n0Milk\r\n");
        press(Qt::Key_Down);
        press(Qt::Key_Space);
        press(Qt::Key_Insert);
        QTest::keyClicks(QApplication::focusWidget(), "Eggs");
        press(Qt::Key_Return);
        ASSERT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Jam", "Milk"}));
        ASSERT_TRUE(document().isModified());
        writeFromOutside(theirBytes());
        ASSERT_TRUE(barShows("Merged changes from another program: 2 added, 1 ticked, 1 removed."));
    }
    QString file;
};

// The merge of a changed file is worked out on another thread; these hold
// it there until released, so that the window goes on meanwhile.
class WhileMerging : public ChangedFile {
protected:
    // Ours ticks Bread, unsaved; another program ticks Milk and adds Tea.
    void startMerging()
    {
        startWith("0Bread\r\n0Jam\r\n0Milk\r\n");
        press(Qt::Key_Down);
        press(Qt::Key_Space);
        ASSERT_TRUE(document().isModified());
        BackgroundMerge* merge = form->findChild<BackgroundMerge*>();
        ASSERT_NE(merge, nullptr);
        merge->OnWorker = [released = released, held = held] {
            ++*held;
            released.wait();
        };
        writeFromOutside("0Bread\r\n0Jam\r\n1Milk\r\n0Tea\r\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return *held > 0; }, 5000)) << "no merge was started";
        merge->OnWorker = nullptr; // a merge started again runs freely
    }
    void release()
    {
        if (!releasedYet) {
            releasedYet = true;
            go.set_value();
        }
    }
    void TearDown() override
    {
        release();
        ChangedFile::TearDown();
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    }
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    std::shared_ptr<std::atomic<int>> held = std::make_shared<std::atomic<int>>(0);
    bool releasedYet = false;
};

TEST_F(WhileMerging, EditsMeanwhileAreMergedAndOneUndoTakesTheMergeBack)
{
    startMerging();
    // The window answers meanwhile: Eggs is inserted.
    press(Qt::Key_Insert);
    QTest::keyClicks(QApplication::focusWidget(), "Eggs");
    press(Qt::Key_Return);
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Jam", "Milk"}));
    release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return captions().contains("Tea"); }, 5000)) << "the merge never came";
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Jam", "[x] Milk", "Tea"}));
    EXPECT_TRUE(changeBar()->isVisible());
    EXPECT_EQ(action("Undo1")->text(), "&Undo Merge");
    action("Undo1")->trigger();
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Jam", "Milk"}));
    EXPECT_EQ(action("Undo1")->text(), "&Undo Insert item");
}

TEST_F(WhileMerging, AFileChangedAgainMeanwhileIsMergedAsItIsLast)
{
    startMerging();
    writeFromOutside("0Apples\r\n0Bread\r\n0Jam\r\n1Milk\r\n0Tea\r\n");
    release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return captions().contains("Apples"); }, 5000))
        << "the newer file was not merged";
    settle();
    EXPECT_EQ(shown(), (QStringList{"Apples", "[x] Bread", "Jam", "[x] Milk", "Tea"}));
    EXPECT_EQ(action("Undo1")->text(), "&Undo Merge");
    action("Undo1")->trigger();
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Jam", "Milk"})) << "one merge, of the newer file";
}

TEST_F(WhileMerging, ClosingTheWindowDropsTheMerge)
{
    startMerging();
    document().setModified(false); // no close question
    form.reset();
    release();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QApplication::processEvents();
    EXPECT_EQ(readFile(file), QByteArray("0Bread\r\n0Jam\r\n1Milk\r\n0Tea\r\n")) << "nothing written";
}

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

// Both sides edited: ours ticked Bread and inserted Eggs; theirs removed
// Jam, ticked Milk and added Apples and Tea.
TEST_F(ChangedFile, ModifiedMergesTheirChangesAsOneStepToUndo)
{
    startEditedOnBothSides();
    EXPECT_EQ(shown(), (QStringList{"Apples", "[x] Bread", "Eggs", "[x] Milk", "Tea"}));
    EXPECT_TRUE(document().isModified());
    EXPECT_EQ(statusBar()->PanelText(0), "Modified");
    EXPECT_EQ(statusBar()->PanelText(1), "2 checked of 5");
    EXPECT_EQ(QApplication::focusWidget(), list()) << "the bar takes no keyboard";
    for (QPushButton* b : {changeBar()->btnUndoMerge, changeBar()->btnShow, changeBar()->btnReload,
                           changeBar()->btnKeepMine, changeBar()->btnSaveAs})
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
    EXPECT_FALSE(changeBar()->btnKeepBoth->isVisible());
    EXPECT_EQ(action("Undo1")->text(), "&Undo Merge");
    EXPECT_TRUE(dlg->questions.empty());

    // Show goes to the first item that came in.
    QTest::mouseClick(changeBar()->btnShow, Qt::LeftButton);
    ASSERT_NE(list()->Selected(), nullptr);
    EXPECT_EQ(list()->Selected()->Caption(), "Apples");
    EXPECT_EQ(QApplication::focusWidget(), list());

    // Undo merge gives back our list, and the bar says the file changed as before.
    QTest::mouseClick(changeBar()->btnUndoMerge, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Jam", "Milk"}));
    EXPECT_TRUE(document().isModified());
    EXPECT_TRUE(barShows("The file was changed by another program."));
    EXPECT_FALSE(changeBar()->btnUndoMerge->isVisible());
    EXPECT_EQ(action("Undo1")->text(), "&Undo Insert item");

    // Our list no longer holds theirs: Save asks before writing over it.
    dlg->answers = {mrNo};
    saveNow();
    ASSERT_EQ(questionTexts(), QStringList{theirsQuestion()});
    EXPECT_EQ(dlg->questions[0].kind, dkConfirmation);
    EXPECT_EQ(dlg->questions[0].buttons, TDialogButtons(dbYes | dbNo));
    EXPECT_EQ(readFile(file), theirBytes());
    dlg->answers = {mrYes};
    saveNow();
    EXPECT_EQ(readFile(file), QByteArray("1Bread\r\n0Eggs\r\n0Jam\r\n0Milk\r\n"));
    EXPECT_FALSE(document().isModified());
}

TEST_F(ChangedFile, SaveAfterAMergeWritesTheMergedListWithoutAsking)
{
    startEditedOnBothSides();
    // The merge is one step of the history, undone and made again from the keyboard.
    QTest::keySequence(form->windowHandle(), QKeySequence::Undo);
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Jam", "Milk"}));
    EXPECT_FALSE(changeBar()->btnUndoMerge->isEnabled());
    EXPECT_FALSE(changeBar()->btnShow->isEnabled());
    QTest::keySequence(form->windowHandle(), QKeySequence::Redo);
    EXPECT_EQ(shown(), (QStringList{"Apples", "[x] Bread", "Eggs", "[x] Milk", "Tea"}));
    EXPECT_TRUE(changeBar()->btnUndoMerge->isEnabled());

    press(Qt::Key_S, Qt::ControlModifier);

    waitForSave();
    EXPECT_TRUE(dlg->questions.empty()) << "the file's version is part of the list";
    EXPECT_EQ(readFile(file), QByteArray("0Apples\r\n1Bread\r\n0Eggs\r\n1Milk\r\n0Tea\r\n"));
    EXPECT_FALSE(document().isModified());
    settle();
    EXPECT_FALSE(changeBar()->isVisible());

    // Nothing unsaved now: the next change is read again as before.
    writeFromOutside("0Coffee\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return captions() == QStringList{"Coffee"}; }, 5000));
    EXPECT_FALSE(document().isModified());
    EXPECT_EQ(statusBar()->Note(), "Reloaded: changed by another program");
    EXPECT_FALSE(changeBar()->isVisible());
}

TEST_F(ChangedFile, AMergeIsToldToAScreenReader)
{
    startEditedOnBothSides();
    const QString text = "Merged changes from another program: 2 added, 1 ticked, 1 removed.";
    EXPECT_EQ(changeBar()->accessibleName(), text);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(changeBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(QAccessible::Name), text);
    // The label is the notification a reader speaks as it appears.
    QLabel* label = changeBar()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->role(), QAccessible::Notification);
    EXPECT_EQ(notice->text(QAccessible::Name), text);
}

TEST_F(ChangedFile, TheSameChangesOnBothSidesNeedNoMerge)
{
    startWith("0Bread\r\n0Milk\r\n");
    press(Qt::Key_Down);
    press(Qt::Key_Space); // ticks Bread
    writeFromOutside("1Bread\r\n0Milk\r\n");
    settle();
    settle();
    EXPECT_FALSE(changeBar()->isVisible());
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Milk"}));
    EXPECT_EQ(action("Undo1")->text(), "&Undo Tick");
    EXPECT_TRUE(document().isModified());
    saveNow();
    EXPECT_TRUE(dlg->questions.empty()) << "the file holds what the list does";
}

// A name being typed is not merged under the user's hands: the bar asks as it
// did without a merge, and Save asks before writing over theirs.
TEST_F(ChangedFile, WhileANameIsTypedTheBarAsksAndSaveAsks)
{
    startWith("0Bread\r\n0Milk\r\n");
    press(Qt::Key_Insert);
    QTest::keyClicks(QApplication::focusWidget(), "Tea");
    writeFromOutside("0Bread\r\n0Milk\r\n0Jam\r\n");
    ASSERT_TRUE(barShows("The file was changed by another program."));
    EXPECT_FALSE(changeBar()->btnUndoMerge->isVisible());
    press(Qt::Key_Return);
    EXPECT_EQ(shown(), (QStringList{"Bread", "Milk", "Tea"})) << "our changes are not dropped";
    EXPECT_TRUE(changeBar()->btnReload->isVisible());
    EXPECT_TRUE(changeBar()->btnKeepMine->isVisible());

    dlg->answers = {mrNo};
    saveNow();
    ASSERT_EQ(questionTexts(), QStringList{theirsQuestion()});
    EXPECT_EQ(readFile(file), QByteArray("0Bread\r\n0Milk\r\n0Jam\r\n"));
    dlg->answers = {mrYes};
    saveNow();
    EXPECT_EQ(readFile(file), QByteArray("0Bread\r\n0Milk\r\n0Tea\r\n"));
    EXPECT_FALSE(document().isModified());
    settle();
    EXPECT_FALSE(changeBar()->isVisible());
}

TEST_F(ChangedFile, KeepMineDropsTheMergeAndTheNextSaveWritesWithoutAsking)
{
    startEditedOnBothSides();
    QTest::mouseClick(changeBar()->btnKeepMine, Qt::LeftButton);
    EXPECT_FALSE(changeBar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), list());
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Jam", "Milk"}));
    saveNow();
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_EQ(readFile(file), QByteArray("1Bread\r\n0Eggs\r\n0Jam\r\n0Milk\r\n"));

    // A later change by the other program, with ours unsaved, is merged again.
    press(Qt::Key_Up);    // from Eggs, the item inserted last, to Bread
    press(Qt::Key_Space); // unticks Bread
    writeFromOutside("1Bread\r\n0Eggs\r\n0Jam\r\n0Milk\r\n0Coffee\r\n");
    ASSERT_TRUE(barShows("Merged changes from another program: 1 added."));
    EXPECT_EQ(shown(), (QStringList{"Bread", "Coffee", "Eggs", "Jam", "Milk"}));
}

TEST_F(ChangedFile, ReloadDropsOursAfterTheSaveChangesQuestion)
{
    startEditedOnBothSides();
    dlg->answers = {mrCancel};
    QTest::mouseClick(changeBar()->btnReload, Qt::LeftButton);
    EXPECT_EQ(questionTexts(),
              QStringList{"The contents of " + file + " have changed. Do you want to save the changes?"});
    EXPECT_EQ(shown(), (QStringList{"Apples", "[x] Bread", "Eggs", "[x] Milk", "Tea"})) << "Cancel keeps ours";
    EXPECT_TRUE(changeBar()->isVisible());

    dlg->answers = {mrNo};
    QTest::mouseClick(changeBar()->btnReload, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"Apples", "Bread", "[x] Milk", "Tea"}));
    EXPECT_FALSE(document().isModified());
    EXPECT_FALSE(changeBar()->isVisible());
    EXPECT_EQ(action("Undo1")->text(), "&Undo");
}

// Our rename is known from the history: their tick of the old caption goes
// to the renamed item, not to a copy of the old one.
TEST_F(ChangedFile, OurRenameTakesTheirTickOfTheItem)
{
    startWith("0Bread\r\n0Milk\r\n");
    list()->setSelected(itemCalled("Milk"));
    list()->setItemFocused(itemCalled("Milk"));
    refresh();
    ASSERT_TRUE(renameFocusedTo("Oat milk")) << "no editor open";
    ASSERT_EQ(shown(), (QStringList{"Bread", "Oat milk"}));

    writeFromOutside("0Bread\r\n1Milk\r\n0Tea\r\n");
    ASSERT_TRUE(barShows("Merged changes from another program: 1 added, 1 ticked."));
    EXPECT_EQ(shown(), (QStringList{"Bread", "[x] Oat milk", "Tea"}));
}

// Milk renamed here to Oat milk and by another program to Soy milk. A file
// shows no renames: theirs reads as Milk removed and Soy milk added, and our
// edit of Milk beats its removal. Both captions stay, nothing is asked.
TEST_F(ChangedFile, TwoRenamesOfOneItemKeepBothCaptions)
{
    startWith("0Bread\r\n0Milk\r\n");
    press(Qt::Key_Down);
    press(Qt::Key_Down); // Milk
    ASSERT_TRUE(renameFocusedTo("Oat milk")) << "no editor open";
    ASSERT_EQ(shown(), (QStringList{"Bread", "Oat milk"}));

    writeFromOutside("0Bread\r\n0Soy milk\r\n");
    ASSERT_TRUE(barShows("Merged changes from another program: 1 added."));
    EXPECT_EQ(shown(), (QStringList{"Bread", "Oat milk", "Soy milk"}));
    EXPECT_FALSE(changeBar()->btnKeepBoth->isVisible()) << "no question";
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_EQ(QApplication::focusWidget(), list());
}

// The same, but the other program is another window of the document here:
// the versions it keeps tell its rename, so Milk renamed two ways is one
// item renamed two ways, and the bar asks which to keep.
TEST_F(ChangedFile, TwoRenamesOfOneItemInTwoWindowsAreAskedAbout)
{
    startWith("0Bread\r\n0Milk\r\n");
    ChecklistDocument other;
    auto store = std::make_shared<VersionStore>();
    other.setVersionStore(store);
    other.load(file);

    press(Qt::Key_Down);
    press(Qt::Key_Down); // Milk
    ASSERT_TRUE(renameFocusedTo("Oat milk")) << "no editor open";
    ASSERT_EQ(shown(), (QStringList{"Bread", "Oat milk"}));

    ListItem* milk = other.items()->Item(1);
    ASSERT_EQ(milk->Caption(), "Milk");
    other.renaming(milk, QStringLiteral("Soy milk"));
    milk->setCaption(QStringLiteral("Soy milk"));
    ASSERT_TRUE(other.save({}));
    store->wait(); // its versions are on disk before this window looks

    ASSERT_TRUE(barShows("“Milk” was renamed here to “Oat milk” and by another program to “Soy milk”."));
    EXPECT_TRUE(changeBar()->btnKeepBoth->isVisible());
    EXPECT_EQ(shown(), (QStringList{"Bread", "Oat milk"})) << "nothing merged before the choice";
    QTest::mouseClick(changeBar()->btnKeepTheirs, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return shown() == QStringList{"Bread", "Soy milk"};
        },
        5000))
        << shown().join(", ").toStdString();
    EXPECT_TRUE(barShows("Merged changes from another program: 1 renamed.")) << "the choice is told as what came in";
    EXPECT_TRUE(dlg->questions.empty());
}

// The bar's buttons are reached with Alt and their letter while the list has
// the keyboard: a letter that a menu of the menu bar also has would open the
// menu, or do nothing, instead.
TEST_F(ChangedFile, TheBarsLettersAreNotTheMenus)
{
    startWith("0Bread\r\n");
    QSet<QKeyCombination> menus;
    for (QAction* a : form->findChild<QMenuBar*>()->actions())
        menus.insert(QKeySequence::mnemonic(a->text())[0]);
    ASSERT_EQ(menus.size(), 5);
    for (QPushButton* b : changeBar()->findChildren<QPushButton*>()) {
        const QKeySequence letter = QKeySequence::mnemonic(b->text());
        ASSERT_FALSE(letter.isEmpty()) << b->text().toStdString();
        EXPECT_FALSE(menus.contains(letter[0])) << b->text().toStdString();
    }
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
    EXPECT_EQ(questionTexts(),
              QStringList{"The contents of " + file + " have changed. Do you want to save the changes?"});
    EXPECT_EQ(readFile(file), QByteArray("0Bread\r\n1Milk\r\n"));
}

TEST_F(ChangedFile, MovedAwayAndBackUnchangedHidesTheBar)
{
    startWith("0Bread\r\n");
    ASSERT_TRUE(QFile::rename(file, path("elsewhere.tkr")));
    ASSERT_TRUE(barShows("The file was deleted or moved by another program."));
    ASSERT_TRUE(QFile::rename(path("elsewhere.tkr"), file));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !changeBar()->isVisible(); }, 5000)) << "the file is back as it was";
    // Watched again: a change now reaches the window, and as the list counts
    // as unsaved since the file went, it is merged.
    writeFromOutside("0Tea\r\n");
    EXPECT_TRUE(barShows("Merged changes from another program: 1 added, 1 removed."));
    EXPECT_EQ(shown(), QStringList{"Tea"});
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

// The sync tools' conflict copies of the open document, merged as they come
// and moved to the trash (a desktop trash in the test's folder) once the
// merged list is saved.
class ConflictCopyBeside : public ChangedFile {
protected:
    void SetUp() override
    {
        ChangedFile::SetUp();
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    }
    void TearDown() override
    {
        ChangedFile::TearDown();
        qunsetenv("XDG_DATA_HOME");
    }
    bool inTrash(const QString& name) const { return QFile::exists(path("data/Trash/files/" + name)); }
    static inline const QString kCopy = QStringLiteral("list.sync-conflict-20270103-101502-ABCDEF1.tkr");
    // Bread ticked and saved, then Rice inserted and left unsaved.
    void startSavedThenEdited()
    {
        startWith("0Bread\r\n0Milk\r\n");
        press(Qt::Key_Down);
        press(Qt::Key_Space);
        press(Qt::Key_S, Qt::ControlModifier);
        waitForSave();
        ASSERT_EQ(readFile(file), QByteArray("1Bread\r\n0Milk\r\n"));
        settle();
        press(Qt::Key_Insert);
        QTest::keyClicks(QApplication::focusWidget(), "Rice");
        press(Qt::Key_Return);
        ASSERT_TRUE(document().isModified());
    }
};

// At open nothing tells which version both came from: the union, the tick
// of either side kept.
TEST_F(ConflictCopyBeside, AtOpenItIsMergedAndTrashedOnceSaved)
{
    const QString copy = writeFile(kCopy, "1Bread\r\n0Milk\r\n");
    writeFile("list (conflicted copy 2027-01-03 1015).tkr", "0Tea\r\n"); // not a name of a copy
    startWith("0Bread\r\n0Eggs\r\n");
    ASSERT_TRUE(barShows("Merged changes from the conflict copy " + kCopy + ": 1 added, 1 ticked."));
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Milk"}));
    EXPECT_TRUE(document().isModified());
    EXPECT_FALSE(changeBar()->btnReload->isVisible()) << "the file itself is as it was";
    EXPECT_TRUE(changeBar()->btnUndoMerge->isVisible());
    EXPECT_EQ(action("Undo1")->text(), "&Undo Merge");
    EXPECT_TRUE(QFile::exists(copy)) << "not before the merged list is saved";

    press(Qt::Key_S, Qt::ControlModifier);

    waitForSave();
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_EQ(readFile(file), QByteArray("1Bread\r\n0Eggs\r\n0Milk\r\n"));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(inTrash(kCopy)) << "moved to the trash, not deleted";
    EXPECT_EQ(statusBar()->Note(), "Moved the conflict copy " + kCopy + " to the trash.");
    EXPECT_TRUE(QFile::exists(path("list (conflicted copy 2027-01-03 1015).tkr")));
    EXPECT_FALSE(changeBar()->isVisible());
}

// The laptop ticks Bread and saves; the desktop adds Eggs. Syncthing keeps
// the desktop's file and makes the laptop's own version the conflict copy.
// The window, with nothing unsaved, reloads the desktop's list; the copy is
// the version it saved, so it merges from the one that came from, and Eggs
// stays.
TEST_F(ConflictCopyBeside, WhileOpenItMergesFromTheVersionBothCameFrom)
{
    startWith("0Bread\r\n0Milk\r\n");
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    press(Qt::Key_S, Qt::ControlModifier);
    waitForSave();
    ASSERT_EQ(readFile(file), QByteArray("1Bread\r\n0Milk\r\n"));
    settle();

    writeFromOutside("0Bread\r\n0Eggs\r\n0Milk\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return captions().contains("Eggs"); }, 5000)) << "not reloaded";
    writeFile(kCopy, "1Bread\r\n0Milk\r\n");
    ASSERT_TRUE(barShows("Merged changes from the conflict copy " + kCopy + ": 1 ticked."));
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Milk"}));

    // Undone, the copy's changes are not in what is saved: it stays.
    QTest::mouseClick(changeBar()->btnUndoMerge, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"Bread", "Eggs", "Milk"}));
    EXPECT_FALSE(changeBar()->isVisible());
    press(Qt::Key_Down);
    press(Qt::Key_Space); // ticks Bread by hand
    press(Qt::Key_S, Qt::ControlModifier);
    waitForSave();
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_TRUE(QFile::exists(path(kCopy)));
    EXPECT_FALSE(inTrash(kCopy));
}

// The other way round: Syncthing keeps the laptop's file, and the desktop's
// version arrives as the copy. It came from the version the laptop's save
// came from, not from that save: the tick here is not undone by it.
TEST_F(ConflictCopyBeside, WhenOursWonTheCopyMergesFromTheVersionOursCameFrom)
{
    startWith("0Bread\r\n0Milk\r\n");
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    press(Qt::Key_S, Qt::ControlModifier);
    waitForSave();
    settle();
    writeFile(kCopy, "0Bread\r\n0Eggs\r\n0Milk\r\n");
    ASSERT_TRUE(barShows("Merged changes from the conflict copy " + kCopy + ": 1 added."));
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Milk"}));
    QTest::mouseClick(changeBar()->btnShow, Qt::LeftButton);
    ASSERT_NE(list()->Selected(), nullptr);
    EXPECT_EQ(list()->Selected()->Caption(), "Eggs");
}

// The laptop ticks Bread, saves and goes on with Rice unsaved; the desktop
// adds Eggs. Syncthing sets the laptop's saved file aside as the copy and
// puts the desktop's in its place: that came from the version before the
// laptop's save, so it brings Eggs and takes no tick away.
TEST_F(ConflictCopyBeside, WithUnsavedChangesTheFileSetAsideIsNotItsBase)
{
    startSavedThenEdited();

    ASSERT_EQ(std::rename(QFile::encodeName(file).constData(), QFile::encodeName(path(kCopy)).constData()), 0);
    writeFromOutside("0Bread\r\n0Eggs\r\n0Milk\r\n");
    ASSERT_TRUE(barShows("Merged changes from another program: 1 added."));
    settle();
    EXPECT_TRUE(barShows("Merged changes from another program: 1 added.")) << "the copy brings nothing more";
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Milk", "Rice"}));

    press(Qt::Key_S, Qt::ControlModifier);

    waitForSave();
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_EQ(readFile(file), QByteArray("1Bread\r\n0Eggs\r\n0Milk\r\n0Rice\r\n"));
    EXPECT_TRUE(inTrash(kCopy));
}

// A copy beside the file that is not what was saved here says nothing of
// where the file came from: it came from that save, and its untick holds.
TEST_F(ConflictCopyBeside, ACopyOfAnotherVersionLeavesTheFilesBaseAsItWas)
{
    startSavedThenEdited();

    writeFile(kCopy, "0Bread\r\n0Milk\r\n0Tea\r\n");
    writeFromOutside("0Bread\r\n0Eggs\r\n0Milk\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return captions().contains("Tea"); }, 5000)) << "the copy was not merged";
    EXPECT_EQ(shown(), (QStringList{"Bread", "Eggs", "Milk", "Rice", "Tea"}));
}

// The file just read again is set aside as a copy and another put in its
// place before the window looks beside it: the copy holds what the list
// does, but the file no longer does, so it stays until its tick is saved.
TEST_F(ConflictCopyBeside, ACopyOfTheListIsKeptWhileTheFileIsReplaced)
{
    startWith("0Bread\r\n0Milk\r\n");
    bool first = true;
    QObject::connect(&document(), &ChecklistDocument::loaded, form.get(), [&] {
        if (!std::exchange(first, false))
            return;
        ASSERT_EQ(std::rename(QFile::encodeName(file).constData(), QFile::encodeName(path(kCopy)).constData()), 0);
        writeFromOutside("0Bread\r\n0Eggs\r\n0Milk\r\n");
    });
    writeFromOutside("1Bread\r\n0Milk\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return captions().contains("Eggs"); }, 5000)) << "not read again";
    ASSERT_TRUE(barShows("Merged changes from the conflict copy " + kCopy + ": 1 ticked."));
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Eggs", "Milk"}));
    EXPECT_FALSE(inTrash(kCopy));
    press(Qt::Key_S, Qt::ControlModifier);
    waitForSave();
    EXPECT_EQ(readFile(file), QByteArray("1Bread\r\n0Eggs\r\n0Milk\r\n"));
    EXPECT_TRUE(inTrash(kCopy));
}

// A long copy's name takes more lines of the bar; the window keeps its width
// and every button stays inside it.
TEST_F(ConflictCopyBeside, ALongTextWrapsInsteadOfWideningTheWindow)
{
    startWith("0Bread\r\n");
    form->resize(560, 400);
    QApplication::processEvents();
    const int width = form->width();
    writeFile(kCopy, "1Bread\r\n0Milk\r\n");
    ASSERT_TRUE(barShows("Merged changes from the conflict copy " + kCopy + ": 1 added, 1 ticked."));
    QApplication::processEvents();
    EXPECT_EQ(form->width(), width);
    for (QPushButton* b : changeBar()->findChildren<QPushButton*>()) {
        if (b->isVisible()) {
            EXPECT_LE(b->mapTo(form.get(), QPoint(b->width(), 0)).x(), form->width()) << b->text().toStdString();
        }
    }
}

// A copy that brings nothing the saved file lacks goes to the trash at once.
TEST_F(ConflictCopyBeside, ACopyThatBringsNothingNewIsTrashedAtOnce)
{
    const QString copy = writeFile("list (Laptop's conflicted copy 2027-01-03).tkr", "0Bread\r\n");
    startWith("0Bread\r\n0Eggs\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(copy); }, 5000));
    EXPECT_TRUE(inTrash("list (Laptop's conflicted copy 2027-01-03).tkr"));
    EXPECT_FALSE(document().isModified());
    EXPECT_EQ(shown(), (QStringList{"Bread", "Eggs"}));
    EXPECT_FALSE(changeBar()->isVisible());
}

} // namespace
