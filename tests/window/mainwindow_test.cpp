// The main window: layout, items, refresh, sort modes and closing.
#include "WindowFixture.h"

#include "core/Contrast.h"
#include "settings/RecentFileList.h"
#include "widgets/Application.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// Looks at direct children alone, in the order of children(), which is the order they were added
// and not their place on the screen. Layouts, actions and other objects that are no widgets drop
// out, as do widgets without a name and the helpers Qt itself names with a "qt_" prefix.
QStringList namesIn(QWidget* parent)
{
    QStringList out;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o);
            w && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            out << w->objectName();
    return out;
}

// Takes the menu's actions in menu order without a filter, so hidden entries are listed too: the
// File menu's Import1 shows up here although StartsEmptyInAlphabeticalModeWithImportHidden finds
// it invisible.
QStringList actionNames(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << a->objectName();
    return out;
}

} // namespace

// The helpers turn an item into viewport coordinates, press or type there, and then run the event
// loop so that the caller sees the finished result. They return void because the fatal ASSERT
// macros need that; such a failure leaves the helper, not the test that called it.
class MainWindowTest : public WindowFixture {
protected:
    void clickCheckBox(ListItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        // An item without a visible box would give an invalid rectangle, whose centre is a
        // meaningless place to press, so the helper stops before the click.
        const QRect r = list()->CheckRect(item);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(list()->viewport(), button, {}, r.center());
        QApplication::processEvents();
    }
    void clickLabel(ListItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        // The press lands four pixels inside the left edge at half height, so its place does not
        // depend on how wide the caption is.
        const QRect r = list()->LabelRect(item);
        QTest::mouseClick(list()->viewport(), button, {}, QPoint(r.left() + 4, r.center().y()));
        QApplication::processEvents();
    }
    // A right click as the window system delivers it, so that the toolkit
    // makes the context-menu event from it as it does for a user.
    void rightClickInWindow(const QPoint& viewportPos)
    {
        // The click goes to the native window, which knows nothing of the viewport, so the
        // position is first converted to the window's own coordinates.
        const QPoint at = list()->viewport()->mapTo(form.get(), viewportPos);
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, at);
        QApplication::processEvents();
    }
    // Selects an item as a press on it would, with the refresh that follows.
    void select(ListItem* item)
    {
        // Selecting alone does not bring the menu up to date. The refresh does, and callers
        // trigger an Edit command such as Change1 right afterwards.
        list()->setSelected(item);
        refresh();
    }
    // Types into the open in-place editor and confirms it. An editor closed
    // before is hidden and only goes once the event loop deletes it, which
    // processEvents() here need not do: the open one is the visible one.
    void typeIntoEditor(const QString& text)
    {
        QLineEdit* editor = nullptr;
        for (QLineEdit* open : list()->findChildren<QLineEdit*>())
            if (open->isVisible())
                editor = open;
        ASSERT_NE(editor, nullptr) << "no editor open";
        // Replaces the whole content at once, so the caption the editor opened with cannot mix
        // with the new one, and an empty text can be entered as well.
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
};

TEST_F(MainWindowTest, StartsEmptyInAlphabeticalModeWithImportHidden)
{
    start();
    // The title is the bare program name although the document already has a file name. The
    // "Untitled.tkr - Tickora" form appears with the first refresh.
    EXPECT_EQ(form->windowTitle(), "Tickora");
    EXPECT_EQ(list()->Items()->Count(), 0);
    EXPECT_EQ(statusBar()->PanelText(0), "");
    // Empty and not "0 checked of 0": the counts are written by a refresh, and none has run yet.
    EXPECT_EQ(statusBar()->PanelText(1), "");
    EXPECT_TRUE(button("btnSortByAlpha")->isChecked());
    EXPECT_FALSE(button("btnSortByChecked")->isChecked());
    EXPECT_TRUE(action("AlphaSort")->isChecked());
    EXPECT_FALSE(action("Import1")->isVisible());
    EXPECT_FALSE(action("mnubar1Import")->isVisible());
    EXPECT_FALSE(action("mnubar2Import")->isVisible());
    EXPECT_EQ(frmAbout->Caption(), "Tickora");
    EXPECT_EQ(document().file(), "Untitled.tkr");
    // A refresh logs at least one line, so a stopped timer together with an empty log shows that
    // none has run and none is waiting.
    EXPECT_FALSE(part<Timer>("tmrRefresh")->Enabled());
    EXPECT_TRUE(logMessages().isEmpty()) << "nothing is refreshed before the first command";
}

TEST_F(MainWindowTest, LayoutHasEveryMenuButtonAndPanelInOrder)
{
    start();
    // The chain the settings store relies on.
    EXPECT_EQ(part<QCheckBox>("chkStayOnTop")->parentWidget(), part<QToolBar>("Toolbar971"));
    EXPECT_EQ(part<QToolBar>("Toolbar971")->parentWidget(), part("Dock971"));
    EXPECT_EQ(part("Dock971")->parentWidget(), form.get());

    // The separator has a name and therefore counts as a child. A button added, renamed or moved
    // on the toolbar has to change this list too.
    EXPECT_EQ(namesIn(part<QToolBar>("Toolbar971")),
              (QStringList{"btnNew", "btnOpen", "btnSave", "btnPrint", "btnExit", "btnInsert", "btnDelete", "btnEdit",
                           "btnSortByAlpha", "btnSortByUnChecked", "btnSortByChecked", "ToolbarSep977",
                           "chkStayOnTop"}));
    for (const ToolButtonHint& h : kToolButtonHints) {
        EXPECT_EQ(button(h.name)->toolTip(), h.hint) << h.name;
        EXPECT_FALSE(button(h.name)->icon().isNull());
    }
    EXPECT_EQ(part<QCheckBox>("chkStayOnTop")->text(), "Stay on top");

    EXPECT_EQ(actionNames(part<QMenu>("File1")),
              (QStringList{"New1", "Open1", "Save1", "Saveas1", "mnubar2Import", "Import1", "mnubar1Import", "Print1",
                           "N6", "Importtasks1", "Export1", "N2", "Exit2"}));
    // One row for each command with a fixed caption and key. A row with {} expects an empty key
    // sequence, that is, no shortcut at all. The ampersands are part of the text and mark the
    // mnemonic letter.
    const struct {
        QAction* item;
        const char* caption;
        QKeySequence key;
    } items[] = {
        {action("New1"), "&New", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {action("Open1"), "&Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {action("Save1"), "&Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {action("Saveas1"), "Save &as", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {action("Import1"), "&Import", {}},
        {action("Print1"), "&Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {action("Exit2"), "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {action("Insertitem1"), "Insert item", QKeySequence(Qt::Key_Insert)},
        {action("Deleteitem1"), "Delete item", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {action("Change1"), "&Change item", {}},
        {action("Find1"), "&Find…", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {action("FindNext1"), "Find &Next", QKeySequence(Qt::Key_F3)},
        {action("FindPrevious1"), "Find &Previous", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {action("AlphaSort"), "&Alpha sort", {}},
        {action("SortByUnChecked"), "Sort by &unchecked", {}},
        {action("SortByChecked"), "Sort by &checked", {}},
        {action("Font1"), "&Font", {}},
        {action("UncheckAll1"), "&Uncheck All", {}},
        {action("Viewhelp1"), "&View help", QKeySequence(Qt::Key_F1)},
        {action("About1"), "&About", {}},
    };
    // Captions are compared as QString against const char*, which Qt reads as UTF-8; the ellipsis
    // in "&Find…" matches only if this source file stays in that encoding. The caption is printed
    // on a shortcut mismatch to tell which row failed.
    for (const auto& i : items) {
        EXPECT_EQ(i.item->text(), i.caption);
        EXPECT_EQ(i.item->shortcut(), i.key) << i.caption;
    }
    EXPECT_EQ(actionNames(part<QMenu>("PopupMenu1")), (QStringList{"One1", "Two1", "Three1"}));
}

TEST_F(MainWindowTest, RefreshShowsCaptionCountsAndEnabledStates)
{
    start();
    // The "[x] " prefix marks an item as checked. Here a, c and h carry it, which gives the "3
    // checked of 10" below.
    fill({"[x] a", "b", "[x] c", "d", "e", "f", "g", "[x] h", "i", "j"});
    EXPECT_EQ(form->windowTitle(), "Untitled.tkr - Tickora");
    EXPECT_EQ(statusBar()->PanelText(1), "3 checked of 10");
    EXPECT_EQ(statusBar()->PanelText(0), "");
    // Save follows the modified flag and Delete follows the selection. Right after fill() the
    // document is unmodified and nothing is selected, so both are off, in the menu and on the
    // toolbar alike.
    EXPECT_FALSE(action("Save1")->isEnabled());
    EXPECT_FALSE(button("btnSave")->isEnabled());
    EXPECT_FALSE(action("Deleteitem1")->isEnabled());
    EXPECT_FALSE(button("btnDelete")->isEnabled());
    // The panel is as wide as the longest text it has to hold plus three spaces, measured in the
    // status bar's own font. It has that width even while it is empty, as it is here.
    EXPECT_EQ(statusBar()->PanelWidth(0), statusBar()->fontMetrics().horizontalAdvance(QStringLiteral("Modified   ")));
    // The context menu holds copies of the Edit items.
    EXPECT_EQ(action("One1")->text(), "Insert item");
    EXPECT_EQ(action("Two1")->text(), "Delete item");
    EXPECT_EQ(action("Three1")->text(), "&Change item");
    EXPECT_EQ(action("Two1")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    EXPECT_FALSE(action("Two1")->isEnabled());

    // Neither the flag nor the selection changes the display on its own; the checks that follow
    // hold only because refresh() reads both.
    document().setModified(true);
    list()->setSelected(itemCalled("c"));
    refresh();
    EXPECT_EQ(statusBar()->PanelText(0), "Modified");
    EXPECT_TRUE(button("btnSave")->isEnabled());
    EXPECT_TRUE(button("btnDelete")->isEnabled());
    EXPECT_TRUE(action("Three1")->isEnabled());
    // Takes the last line as a list of one. A plain refresh ends with "E", while one that sorts
    // goes on with "S" and "e". On an empty log mid() yields an empty list, so the check fails
    // instead of reading out of range.
    EXPECT_EQ(logMessages().mid(logMessages().size() - 1), QStringList{"E"});

    // With no items left the count must still be written, as zero of zero, and not keep the ten
    // from before.
    list()->Items()->Clear();
    refresh();
    EXPECT_EQ(statusBar()->PanelText(1), "0 checked of 0");
}

TEST_F(MainWindowTest, InsertAddsNewItemAtItsPlaceAndOpensTheEditor)
{
    start();
    fill({"Apple", "Zebra"});
    action("Insertitem1")->trigger();
    QApplication::processEvents();
    // "New Item" sorts between the two others, so the item takes its alphabetical place before it
    // is named. "Mango" below falls in the same gap and leaves the order as it is.
    EXPECT_EQ(shown(), (QStringList{"Apple", "New Item", "Zebra"}));
    // Inserting already changes the document, whatever becomes of the rename that follows.
    EXPECT_TRUE(document().isModified());
    EXPECT_TRUE(list()->IsEditing());
    typeIntoEditor("Mango");
    EXPECT_EQ(shown(), (QStringList{"Apple", "Mango", "Zebra"}));
    EXPECT_EQ(statusBar()->PanelText(0), "Modified");
}

TEST_F(MainWindowTest, RenameToAnotherItemsCaptionIsRefused)
{
    start();
    fill({"Apple", "Bread", "Milk"});
    // Gives the check at the end a known start: a refused rename must leave the document
    // unmodified.
    document().setModified(false);
    clearLog();
    dlg->answers = {mrOk};
    // The click selects Bread and refreshes, which enables the Change command triggered next.
    clickLabel(itemCalled("Bread"));
    action("Change1")->trigger();
    // Differs from the existing "Milk" in letter case alone, so the refusal shows that names are
    // compared without regard to case. The message repeats the typed spelling, not the stored one.
    typeIntoEditor("MILK");
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(dlg->questions[0].message, "An item called MILK already exists");
    EXPECT_EQ(dlg->questions[0].kind, dkError);
    EXPECT_EQ(dlg->questions[0].buttons, dbOK);
    EXPECT_EQ(shown(), (QStringList{"Apple", "Bread", "Milk"}));
    EXPECT_FALSE(document().isModified());
    // The focus goes to the item that already has the name, not back to the one being renamed.
    EXPECT_EQ(list()->ItemFocused(), itemCalled("Milk"));
    // contains() on a string list matches whole entries, so the question and its answer must each
    // be a log line of its own.
    EXPECT_TRUE(logMessages().contains("Error=\"An item called MILK already exists\""));
    EXPECT_TRUE(logMessages().contains("OK"));
}

TEST_F(MainWindowTest, RenameComparesWithTheOtherItemsOnly)
{
    start();
    fill({"Apple", "Bread"});
    // The rows build on each other and cannot be reordered: the second turns Bread into BREAD,
    // which the third expects to find, and the third leaves the empty caption that the fourth
    // looks up and renames.
    const struct {
        const char* from;
        const char* to;
        QStringList after;
    } cases[] = {
        {"Bread", "Bread", {"Apple", "Bread"}},  // confirmed unchanged
        {"Bread", "BREAD", {"Apple", "BREAD"}},  // letter case only
        {"Apple", "", {"", "BREAD"}},            // empty caption
        {"", "Zucchini", {"BREAD", "Zucchini"}}, // moves to its alphabetical place
    };
    for (const auto& c : cases) {
        select(itemCalled(c.from));
        action("Change1")->trigger();
        typeIntoEditor(c.to);
        QApplication::processEvents();
        EXPECT_TRUE(dlg->questions.empty()) << c.to;
        EXPECT_EQ(captions(), c.after) << c.to;
        // Holds from the first row on, so confirming an unchanged caption also marks the document
        // as modified.
        EXPECT_TRUE(document().isModified());
    }
}

TEST_F(MainWindowTest, DeleteRemovesTheSelectedItemOnly)
{
    start();
    fill({"a", "b", "c"});
    // With nothing selected the command must leave both the items and the modified flag alone.
    action("Deleteitem1")->trigger(); // nothing selected
    EXPECT_EQ(captions(), (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(document().isModified());
    clickLabel(itemCalled("b"));
    // Uses the keyboard and not the action, so the Shift+Delete shortcut is tested as well. The
    // click before it selected the item and refreshed the command's state.
    QTest::keyClick(list(), Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(captions(), (QStringList{"a", "c"}));
    EXPECT_TRUE(document().isModified());
    EXPECT_EQ(statusBar()->PanelText(1), "0 checked of 2");
}

TEST_F(MainWindowTest, UncheckAllAsksAndLogsTheAnswer)
{
    start();
    fill({"[x] a", "[x] b", "c"});
    clearLog();
    // One answer for each question, taken in order: the first call is refused and must change
    // nothing, the second clears the boxes.
    dlg->answers = {mrNo, mrYes};
    action("UncheckAll1")->trigger();
    EXPECT_EQ(statusBar()->PanelText(1), "2 checked of 3");
    EXPECT_FALSE(document().isModified());
    action("UncheckAll1")->trigger();
    EXPECT_EQ(statusBar()->PanelText(1), "0 checked of 3");
    EXPECT_TRUE(document().isModified());
    ASSERT_EQ(dlg->questions.size(), 2u);
    EXPECT_EQ(dlg->questions[0].message, "Are you sure you want to clear all the checkboxes?");
    EXPECT_EQ(dlg->questions[0].kind, dkConfirmation);
    EXPECT_EQ(dlg->questions[0].buttons, dbYes | dbNo);
    const QStringList log = logMessages();
    ASSERT_GE(log.size(), 4);
    // Each question logs two lines, the text and then the answer. That the second question follows
    // straight after "No" shows that a refusal sets off no refresh.
    EXPECT_EQ(log.mid(0, 4), (QStringList{"Confirm=\"Are you sure you want to clear all the checkboxes?\"", "No",
                                          "Confirm=\"Are you sure you want to clear all the checkboxes?\"", "Yes"}));
    // The lines left by the refresh after "Yes": the "E" of a plain refresh, then the "S" and "e"
    // that come with sorting.
    EXPECT_EQ(log.mid(4), (QStringList{"E", "S", "e"}));
}

TEST_F(MainWindowTest, CheckBoxPressInAlphabeticalModeCountsAtOnceWithoutMoving)
{
    start();
    fill({"Apple", "Kiwi", "Zebra"});
    clickCheckBox(itemCalled("Zebra"));
    // The check state plays no part in alphabetical order, so Zebra stays last. The new count and
    // "Modified" arrive with the click itself; the test calls no refresh of its own.
    EXPECT_EQ(shown(), (QStringList{"Apple", "Kiwi", "[x] Zebra"}));
    EXPECT_EQ(statusBar()->PanelText(1), "1 checked of 3");
    EXPECT_EQ(statusBar()->PanelText(0), "Modified");
}

TEST_F(MainWindowTest, CheckBoxPressInCheckedFirstModeMovesTheItem)
{
    start();
    fill({"Apple", "Kiwi", "Zebra"});
    action("SortByChecked")->trigger();
    // Changing the sort mode refreshes and logs too; those lines must go before the press is
    // measured.
    clearLog();
    clickCheckBox(itemCalled("Zebra"));
    EXPECT_EQ(shown(), (QStringList{"[x] Zebra", "Apple", "Kiwi"}));
    // A plain refresh comes first, then the "E", "S", "e" run of a sorted one that moves Zebra to
    // the top.
    EXPECT_EQ(logMessages(), (QStringList{"E", "E", "S", "e"}));
}

TEST_F(MainWindowTest, PressesOnTextAndEmptySpaceOnlyRefresh)
{
    start();
    fill({"Apple", "Kiwi"});
    clearLog();
    clickLabel(itemCalled("Kiwi"));
    // Five pixels in from the bottom right corner lies below the two short rows, so this press
    // hits no item.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      QPoint(list()->viewport()->width() - 5, list()->viewport()->height() - 5));
    QApplication::processEvents();
    EXPECT_FALSE(document().isModified());
    EXPECT_EQ(shown(), (QStringList{"Apple", "Kiwi"}));
    // Three plain refreshes from the two presses. The absence of "S" and "e" shows that neither
    // press sorted the list.
    EXPECT_EQ(logMessages(), (QStringList{"E", "E", "E"}));
}

TEST_F(MainWindowTest, RightPressSelectsAndOpensTheContextMenuWithEditCopies)
{
    start();
    fill({"Apple", "Kiwi"});
    ListItem* kiwi = itemCalled("Kiwi");
    dlg->menuChoices = {"Two1"};
    const QRect r = list()->LabelRect(kiwi);
    rightClickInWindow(QPoint(r.left() + 4, r.center().y()));
    // The press selected the item before the menu opened, and the menu's
    // copies of the Edit items showed that.
    ASSERT_EQ(dlg->menusShown.size(), 1u);
    // A caption without brackets was enabled when the menu opened;
    // RightPressOnNothingOffersOnlyInsert shows the disabled ones in square brackets.
    EXPECT_EQ(dlg->menusShown[0], (QStringList{"Insert item", "Delete item", "&Change item"}));
    EXPECT_TRUE(document().isModified());
    // Choosing the copy ran the Edit menu's handler on the selected item.
    EXPECT_EQ(captions(), QStringList{"Apple"});
}

TEST_F(MainWindowTest, RightPressOnNothingOffersOnlyInsert)
{
    start();
    fill({"Apple"});
    dlg->menuChoices = {"One1"};
    // The one item fills just the top of the list, so the bottom right corner is empty space and
    // the press selects nothing.
    rightClickInWindow(list()->viewport()->rect().bottomRight() - QPoint(5, 5));
    ASSERT_EQ(dlg->menusShown.size(), 1u);
    // Delete and Change need a selected item and are shown disabled; Insert works without one.
    EXPECT_EQ(dlg->menusShown[0], (QStringList{"Insert item", "[Delete item]", "[&Change item]"}));
    EXPECT_EQ(captions(), (QStringList{"Apple", "New Item"}));
    EXPECT_NE(list()->findChild<QLineEdit*>(), nullptr) << "the new item is being renamed";
}

TEST_F(MainWindowTest, WindowGoesSafelyWhileAnItemIsBeingRenamed)
{
    start();
    fill({"Apple"});
    action("Insertitem1")->trigger();
    auto* editor = list()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Left unconfirmed on purpose: the window has to go while the editor still holds a text that
    // differs from the stored caption.
    editor->setText("Half typed");
    clearLog();
    // Freeing the window closes the editor; its report must not reach the
    // window, whose members are already gone (the sanitizer build also
    // catches the use of freed memory).
    form.reset();
    // A refresh would log a line, so an empty log shows that closing the editor set none off.
    EXPECT_EQ(logMessages(), QStringList{});
}

TEST_F(MainWindowTest, MenuKeyAndShiftF10OpenTheContextMenuAtTheFocusedItem)
{
    start();
    fill({"Apple", "Kiwi", "Mango"});
    list()->setFocus();
    // Nothing is current at first, so the first press reaches Apple and the second reaches Kiwi.
    // The keys go to the native window and take the same way as a user's.
    QTest::keyClick(form->windowHandle(), Qt::Key_Down);
    QTest::keyClick(form->windowHandle(), Qt::Key_Down);
    ListItem* kiwi = itemCalled("Kiwi");
    ASSERT_EQ(list()->Selected(), kiwi);
    const QRect label = list()->LabelRect(kiwi);

    // The empty first choice closes the menu without a command, so the second key finds the same
    // selection and the same enabled entries. The second choice then runs "Change item".
    dlg->menuChoices = {"", "Three1"};
    QTest::keyClick(form->windowHandle(), Qt::Key_Menu);
    QTest::keyClick(form->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_EQ(dlg->menusShown.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dlg->menusShown[i], (QStringList{"Insert item", "Delete item", "&Change item"}));
        // The menu is placed in screen coordinates, which are brought back to the viewport to
        // compare them with the label.
        const QPoint at = list()->viewport()->mapFromGlobal(dlg->menuPositions[i]);
        // QRect::bottom() is the last row of pixels inside the rectangle. The extra one also
        // accepts a menu that opens exactly on the lower edge.
        EXPECT_TRUE(at.y() >= label.top() && at.y() <= label.bottom() + 1)
            << at.y() << " outside " << label.top() << ".." << label.bottom();
    }
    // "Change item" opened the editor on Kiwi.
    auto* editor = list()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Kiwi");
}

TEST_F(MainWindowTest, SortModesKeepMenuAndToolbarInStep)
{
    start();
    fill({"[x] Zebra", "Apple", "[x] Mango", "Kiwi"});
    EXPECT_EQ(captions(), (QStringList{"Apple", "Kiwi", "Mango", "Zebra"}));
    // Changes the mode from the menu and checks the toolbar; the click on btnSortByUnChecked below
    // goes the other way.
    action("SortByChecked")->trigger();
    EXPECT_TRUE(button("btnSortByChecked")->isChecked());
    EXPECT_FALSE(button("btnSortByAlpha")->isChecked());
    // The checked items Mango and Zebra come first, then Apple and Kiwi, each group in
    // alphabetical order.
    EXPECT_EQ(captions(), (QStringList{"Mango", "Zebra", "Apple", "Kiwi"}));
    button("btnSortByUnChecked")->click();
    EXPECT_TRUE(action("SortByUnChecked")->isChecked());
    EXPECT_FALSE(action("SortByChecked")->isChecked());
    EXPECT_FALSE(action("AlphaSort")->isChecked());
    // Unchecked first gives Apple and Kiwi, then Mango and Zebra. With these items that equals the
    // alphabetical order, so the button and menu states are what tell the two modes apart.
    EXPECT_EQ(captions(), (QStringList{"Apple", "Kiwi", "Mango", "Zebra"}));
    button("btnSortByUnChecked")->click(); // stays down
    EXPECT_TRUE(button("btnSortByUnChecked")->isChecked());
    button("btnSortByAlpha")->click();
    EXPECT_TRUE(action("AlphaSort")->isChecked());
    EXPECT_EQ(captions(), (QStringList{"Apple", "Kiwi", "Mango", "Zebra"}));
}

TEST_F(MainWindowTest, ResortIsStableForCaptionsThatDifferInCaseOnly)
{
    start();
    fill({"b", "[x] APPLE", "apple", "[x] Apple"});
    // The three spellings of apple count as equal and keep the order in which they were filled in;
    // "b" moves behind them.
    EXPECT_EQ(shown(), (QStringList{"[x] APPLE", "apple", "[x] Apple", "b"}));
    action("SortByChecked")->trigger();
    // Within the checked group APPLE still stands before Apple, as it was filled in, and the
    // unchecked apple follows with b.
    EXPECT_EQ(shown(), (QStringList{"[x] APPLE", "[x] Apple", "apple", "b"}));
    // Sorting again and again must not swap equal captions, or the list would jump at every
    // refresh.
    for (int i = 0; i < 3; ++i)
        refreshSorted();
    EXPECT_EQ(shown(), (QStringList{"[x] APPLE", "[x] Apple", "apple", "b"}));
}

TEST_F(MainWindowTest, ClosingWithoutChangesAsksNothing)
{
    start();
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(dlg->questions.empty());
}

TEST_F(MainWindowTest, CloseQuestionCancelNoAndYes)
{
    start();
    fill({"a"});
    document().setModified(true);
    document().setFile(QStringLiteral("Untitled.tkr"));
    const QString question = "The contents of Untitled.tkr have changed. Do you want to save the changes?";

    dlg->answers = {mrCancel};
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(dlg->questions[0].message, question);
    EXPECT_EQ(dlg->questions[0].kind, dkWarning);
    EXPECT_EQ(dlg->questions[0].buttons, dbYes | dbNo | dbCancel);
    // Unlike the question of Uncheck All, whose text and answer both go to the log.
    EXPECT_FALSE(logMessages().contains("Warning=\"" + question + "\"")) << "the close question is not logged";

    // Yes on an untitled document leads to Save as; cancelled, the window stays.
    dlg->answers = {mrYes};
    // An empty optional stands for a file dialog that was cancelled.
    dlg->files = {std::nullopt};
    EXPECT_FALSE(closeWindow());
    // The document must still count as modified, because the next attempt to close relies on being
    // asked again.
    EXPECT_TRUE(document().isModified());

    const QString target = path("list.tkr");
    dlg->answers = {mrYes};
    dlg->files = {target};
    EXPECT_TRUE(closeWindow());
    // One line for each item: "0" for an unchecked box, the caption, and a carriage return with
    // line feed.
    EXPECT_EQ(readFile(target), "0a\r\n");
}

TEST_F(MainWindowTest, CloseQuestionNoClosesWithoutWriting)
{
    start();
    fill({"a"});
    document().setModified(true);
    dlg->answers = {mrNo};
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(dlg->files.empty());
}

TEST_F(MainWindowTest, ExceptionsInHandlersAreLoggedAndShown)
{
    start();
    dlg->answers = {mrOk};
    // guarded() returns a callable that runs the handler and catches what it throws. The action
    // passed in supplies the "Print1" in the report.
    auto handler = guarded(action("Print1"),
                           [] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); });
    handler();
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(dlg->questions[0].message, "'x' is not a valid integer value EConvertError in Print1 in Tickora");
    EXPECT_EQ(dlg->questions[0].kind, dkError);
    // The log line holds the text, the exception's class and the action's name, but not the "in
    // Tickora" that ends the message on screen.
    EXPECT_TRUE(logMessages().contains("'x' is not a valid integer value EConvertError in Print1"));
    // The silent abort is never reported.
    guarded(nullptr, [] { throw EAbort(QString()); })();
    EXPECT_EQ(dlg->questions.size(), 1u);
}

TEST_F(MainWindowTest, ItemCaptionsJoinsCaptionsInDisplayOrder)
{
    start();
    EXPECT_EQ(MainWindow::ItemCaptions(list()), "");
    fill({"b", "[x] a", ""});
    // Every caption, the last one too, is followed by a line break. The empty caption sorts first
    // and so leaves the leading "\r\n"; check marks are not included.
    EXPECT_EQ(MainWindow::ItemCaptions(list()), "\r\na\r\nb\r\n");
}

TEST_F(MainWindowTest, ErrorReportOverAStayOnTopWindowKeepsTheSession)
{
    const QString doc = writeFile("list.tkr", "0b\r\n1a\r\n");
    start({doc});
    action("Insertitem1")->trigger();
    typeIntoEditor(QStringLiteral("c"));
    // The state to compare with is taken before the file changes below, so a window that loaded
    // its document or settings again would show a difference.
    const QStringList before = shown();
    const QString title = form->windowTitle();
    ASSERT_TRUE(document().isModified());
    const QStringList recentBefore = part<RecentFileList>("dfsMRUFileList1")->Items();
    // Something outside changes the stored document and settings meanwhile.
    writeFile("list.tkr", "0other\r\n");
    // Qt hides a window when its flags change, so it has to be shown again explicitly.
    form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form->show();
    QApplication::processEvents();

    dlg->answers = {mrOk};
    guarded(action("Print1"), [] { throw EConvertError(QStringLiteral("boom")); })();
    QApplication::processEvents();

    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(shown(), before);
    EXPECT_TRUE(document().isModified());
    EXPECT_EQ(document().file(), doc);
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_EQ(part<RecentFileList>("dfsMRUFileList1")->Items(), recentBefore);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
}

namespace {

// Counts exact matches alone. The blended pixels of a smoothed edge do not count, which is why a
// crisp line is needed to reach a minimum.
int pixelsOf(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// The least contrast of a box's outline, in the middle of each side, against
// what lies two pixels outside it.
double boxOutlineContrast(const QImage& image, const QRect& box)
{
    // Each side is sampled at its middle, away from rounded corners. For the right side, the pixel
    // at box.right() is compared with the one two further right. The box must therefore lie at
    // least two pixels inside the image.
    const QPoint middle = box.center();
    const struct {
        QPoint edge, out;
    } sides[] = {
        {{box.left(), middle.y()}, {-2, 0}},
        {{box.right(), middle.y()}, {2, 0}},
        {{middle.x(), box.top()}, {0, -2}},
        {{middle.x(), box.bottom()}, {0, 2}},
    };
    // 21 is the greatest contrast ratio there is, that of black against white: (1 + 0.05) / (0 +
    // 0.05). Starting there, any side can lower the result.
    double least = 21;
    for (const auto& s : sides)
        least = std::min(least, contrastRatio(image.pixelColor(s.edge), image.pixelColor(s.edge + s.out)));
    return least;
}

QPalette darkPalette()
{
    QPalette dark(QColor(0x32, 0x32, 0x32)); // button and window
    // setColor() without a group sets the colour for active, inactive and disabled widgets alike.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        dark.setColor(role, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

} // namespace

// As a desktop switching its theme does it: the application's palette
// changes under the open window, light, dark and back.
class PaletteSwitch : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, as start() and fill() build on it. A fatal failure
        // here keeps the test body from running.
        MainWindowTest::SetUp();
        start();
        fill({"Milk", "[x] Bread", "Eggs"});
        // Every button enabled: a change to save, an item to delete or edit.
        clickCheckBox(itemCalled("Eggs"));
        ASSERT_TRUE(button("btnSave")->isEnabled() && button("btnDelete")->isEnabled()
                    && button("btnEdit")->isEnabled());
    }
    void TearDown() override
    {
        // The palette belongs to the application and not to the window, so without this the dark
        // one would carry over into the tests that follow.
        QApplication::setPalette(light);
        MainWindowTest::TearDown();
    }
    // Read while the fixture is constructed, before a test can switch the palette. It must stay
    // above palettes, because members are initialised in the order of their declaration.
    const QPalette light = QApplication::palette();
    // The second light entry checks the way back: pictures drawn for the dark palette must not
    // remain.
    const std::vector<QPalette> palettes{light, darkPalette(), light};
};

TEST_F(PaletteSwitch, PicturesAreDrawnInTheInkOfTheCurrentPalette)
{
    QToolButton* inked[] = {button("btnNew"),          button("btnOpen"),        button("btnSave"),
                            button("btnPrint"),        button("btnExit"),        button("btnInsert"),
                            button("btnEdit"),         button("btnSortByAlpha"), button("btnSortByUnChecked"),
                            button("btnSortByChecked")};
    for (const QPalette& palette : palettes) {
        QApplication::setPalette(palette);
        QApplication::processEvents();
        const QColor ink = palette.color(QPalette::WindowText);
        // In both light rounds this is the dark palette's text colour, and in the dark round the
        // light one's.
        const QColor otherInk = (palette == light ? darkPalette() : light).color(QPalette::WindowText);
        SCOPED_TRACE("window text " + ink.name().toStdString());
        for (QToolButton* button : inked) {
            const QImage picture = button->grab().toImage();
            // Pictures are outlined in ink; where the lines run straight
            // across or down (all but the pencil's few) they are crisp.
            EXPECT_GE(pixelsOf(picture, ink), 3) << button->objectName().toStdString();
            // A single pixel of the other ink is enough to fail, so a picture kept from before the
            // switch is noticed.
            EXPECT_EQ(pixelsOf(picture, otherInk), 0)
                << button->objectName().toStdString() << ": drawn for the other palette";
        }
        // The cross has no ink: its red is lighter on dark, darker on light.
        const QImage cross = button("btnDelete")->grab().toImage();
        // The two strokes of the cross meet in the middle, so the centre pixel is sure to have the
        // colour of the picture and not of the background.
        const QColor centre = cross.pixelColor(cross.rect().center());
        EXPECT_GE(contrastRatio(centre, palette.color(QPalette::Window)), kTextContrast) << centre.name().toStdString();
    }
}

TEST_F(PaletteSwitch, BoxOutlinesStandOutInEveryPalette)
{
    for (const QPalette& palette : palettes) {
        QApplication::setPalette(palette);
        QApplication::processEvents();
        SCOPED_TRACE("window " + palette.color(QPalette::Window).name().toStdString());
        // The local variable hides the fixture's function of the same name, hence the explicit
        // this.
        ChecklistView* list = this->list();
        // Grabbing the viewport and not the whole list lets the rectangles from CheckRect() be
        // used as they are.
        const QImage rows = list->viewport()->grab().toImage();
        EXPECT_GE(boxOutlineContrast(rows, list->CheckRect(itemCalled("Milk"))), kGraphicsContrast) << "unticked";
        EXPECT_GE(boxOutlineContrast(rows, list->CheckRect(itemCalled("Bread"))), kGraphicsContrast) << "ticked";
        // Eggs was pressed in SetUp(), so its box is ticked as well as lying on a selected row.
        EXPECT_GE(boxOutlineContrast(rows, list->CheckRect(itemCalled("Eggs"))), kGraphicsContrast) << "selected";

        QCheckBox* stay = part<QCheckBox>("chkStayOnTop");
        QStyleOptionButton option;
        option.initFrom(stay);
        const QRect box = stay->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, stay);
        // The indicator's rectangle is relative to the check box, but the image is of the toolbar.
        // Since the toolbar is the direct parent, adding pos() is all the conversion needed.
        EXPECT_GE(boxOutlineContrast(part<QToolBar>("Toolbar971")->grab().toImage(), box.translated(stay->pos())),
                  kGraphicsContrast)
            << "Stay on top";
    }
}
