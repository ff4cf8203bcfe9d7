// The main window from the keyboard, and what it tells a screen reader.
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <vector>

namespace {

class Keyboard : public WindowFixture {
protected:
    void startActive(const QStringList& arguments = {})
    {
        start(arguments);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // A key as the platform delivers it to the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->windowHandle(), key, modifiers);
        QApplication::processEvents();
    }
};

TEST_F(Keyboard, DownAndSpaceRightAfterStartTickTheFirstItem)
{
    startActive({writeFile("list.tkr", "0b\r\n0a\r\n")});
    EXPECT_EQ(QApplication::focusWidget(), list());
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_EQ(shown(), (QStringList{"[x] a", "b"}));
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_TRUE(dlg->fileRequests.empty());
}

// Keys that tick an item or select another show at once, as the same change
// made with the mouse does: the count, "Modified", Save, Delete and Change.
TEST_F(Keyboard, ATickOrANewSelectionFromTheKeyboardShowsAtOnce)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        QString count;
        bool modified;
        int refreshes; // "E" in the log: one per change
    } cases[] = {
        {"Down selects", {Qt::Key_Down}, "1 checked of 3", false, 1},
        {"Down, Space ticks", {Qt::Key_Down, Qt::Key_Space}, "2 checked of 3", true, 2},
        {"Down, Down, Space clears", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}, "0 checked of 3", true, 3},
        {"End, Space, Space ticks and clears", {Qt::Key_End, Qt::Key_Space, Qt::Key_Space}, "1 checked of 3", true, 3},
        {"Shift alone changes nothing", {Qt::Key_Shift}, "1 checked of 3", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startActive({writeFile("list.tkr", "0a\r\n1b\r\n0c\r\n")});
        ASSERT_FALSE(action("Deleteitem1")->isEnabled()); // nothing selected after the load
        clearLog();
        for (Qt::Key key : c.keys)
            press(key);
        const bool selected = c.refreshes > 0;
        EXPECT_EQ(statusBar()->PanelText(1), c.count);
        EXPECT_EQ(statusBar()->PanelText(0), c.modified ? QStringLiteral("Modified") : QString());
        EXPECT_EQ(action("Save1")->isEnabled(), c.modified);
        EXPECT_EQ(button("btnSave")->isEnabled(), c.modified);
        for (QAction* a : {action("Deleteitem1"), action("Change1"), action("Two1"), action("Three1")})
            EXPECT_EQ(a->isEnabled(), selected) << a->objectName().toStdString();
        EXPECT_EQ(button("btnDelete")->isEnabled(), selected);
        EXPECT_EQ(button("btnEdit")->isEnabled(), selected);
        EXPECT_EQ(logMessages().count("E"), c.refreshes);
        EXPECT_EQ(captions(), (QStringList{"a", "b", "c"})); // no re-sort
        document().setModified(false);
        form.reset();
    }
}

TEST_F(Keyboard, ShiftDelDeletesTheItemTheKeyboardSelected)
{
    startActive({writeFile("list.tkr", "0a\r\n0b\r\n0c\r\n")});
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(captions(), (QStringList{"a", "c"}));
    EXPECT_EQ(statusBar()->PanelText(1), "0 checked of 2");
    EXPECT_EQ(statusBar()->PanelText(0), "Modified");
}

// Del deletes as Shift+Del does while the list has the focus; in the rename
// editor it deletes a letter, and elsewhere in the window it does nothing.
TEST_F(Keyboard, DelDeletesTheSelectedItemOnlyWhereTheListHasTheFocus)
{
    startActive({writeFile("list.tkr", "0a\r\n0b\r\n0cd\r\n")});
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Delete);
    EXPECT_EQ(captions(), (QStringList{"a", "cd"}));
    EXPECT_EQ(statusBar()->PanelText(0), "Modified");
    EXPECT_EQ(document().history().undoText(), "Delete item");

    // In the rename editor: the letter after the cursor goes, the item stays.
    press(Qt::Key_Down);
    ASSERT_EQ(list()->Selected(), itemCalled("cd"));
    press(Qt::Key_F2);
    ASSERT_TRUE(list()->IsEditing());
    press(Qt::Key_Home);
    press(Qt::Key_Delete);
    press(Qt::Key_Return);
    EXPECT_EQ(captions(), (QStringList{"a", "d"}));

    // On "Stay on top" Del deletes nothing.
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), part<QCheckBox>("chkStayOnTop"));
    ASSERT_NE(list()->Selected(), nullptr);
    press(Qt::Key_Delete);
    EXPECT_EQ(captions().size(), 2);
}

// A tick from the keyboard never re-sorts: in checked-first order the item
// stays under the focus, and Down goes on to the item below it. It moves
// into its group at the next sorting refresh.
TEST_F(Keyboard, AKeyboardTickInCheckedFirstOrderStaysUnderTheFocus)
{
    startActive({writeFile("list.tkr", "0a\r\n0b\r\n0c\r\n")});
    action("SortByChecked")->trigger();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_EQ(shown(), (QStringList{"a", "[x] b", "c"}));
    EXPECT_EQ(statusBar()->PanelText(1), "1 checked of 3");
    EXPECT_EQ(list()->ItemFocused(), itemCalled("b"));
    press(Qt::Key_Down);
    EXPECT_EQ(list()->Selected(), itemCalled("c"));
    refreshSorted();
    EXPECT_EQ(shown(), (QStringList{"[x] b", "a", "c"}));
}

TEST_F(Keyboard, ToolBarClicksLeaveTheFocusOnTheList)
{
    startActive();
    fill({"a", "b"});
    for (QToolButton* b : {button("btnSortByChecked"), button("btnSortByAlpha"), button("btnInsert")}) {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
        if (b == button("btnInsert")) // the new item's editor has the focus; Escape closes it
            press(Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), list()) << b->objectName().toStdString();
    }
}

TEST_F(Keyboard, TabGoesBetweenTheListAndStayOnTopOnly)
{
    startActive();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), part<QCheckBox>("chkStayOnTop"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), part<QCheckBox>("chkStayOnTop"));
}

TEST_F(Keyboard, FocusComesBackToTheListAfterAQuestion)
{
    startActive();
    fill({"[x] a"});
    // The real message dialog, answered with Enter.
    dlg.reset();
    QTimer::singleShot(0, [] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
        QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
    });
    action("UncheckAll1")->trigger();
    EXPECT_EQ(shown(), QStringList{"a"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list(); }, 1000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    dlg = std::make_unique<ScriptedDialogs>();
}

TEST_F(Keyboard, ScreenReadersReadButtonsItemsAndStatus)
{
    startActive({writeFile("list.tkr", "0b\r\n1a\r\n")});
    for (const ToolButtonHint& b : kToolButtonHints) {
        QToolButton* tool = button(b.name);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tool);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromLatin1(b.hint));
        EXPECT_EQ(bool(iface->state().disabled), !tool->isEnabled()) << b.name;
    }
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(button("btnSave"))->state().disabled); // nothing to save yet

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this->list());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "a");
    EXPECT_TRUE(list->child(0)->state().checkable);
    EXPECT_TRUE(list->child(0)->state().checked);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "b");
    EXPECT_FALSE(list->child(1)->state().checked);
    // A tick from the keyboard changes what the reader is told.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(this->list())->child(1)->state().checked);

    document().setModified(true);
    refresh();
    const QList<QLabel*> panels = statusBar()->findChildren<QLabel*>();
    QStringList names;
    for (QLabel* panel : panels)
        names << QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name);
    EXPECT_TRUE(names.contains("Modified")) << names.join('|').toStdString();
    EXPECT_TRUE(names.contains("2 checked of 2")) << names.join('|').toStdString();
}

// The window is a frame; the list has a name and its items are check boxes,
// each an interface of its own that follows its item through sorts and goes
// with it.
TEST_F(Keyboard, ScreenReadersFindCheckBoxesInANamedListInAFrame)
{
    startActive({writeFile("list.tkr", "0b\r\n1a\r\n0c\r\n")});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.get())->role(), QAccessible::Window);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this->list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Checklist items");
    ASSERT_NE(list->tableInterface(), nullptr); // what tells the bus not to walk every item
    EXPECT_EQ(list->tableInterface()->rowCount(), 3);
    ASSERT_EQ(list->childCount(), 3);
    const QStringList names{"a", "b", "c"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        QAccessibleInterface* item = list->child(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::CheckBox);
        EXPECT_EQ(item->text(QAccessible::Name), names[row]);
        EXPECT_TRUE(item->state().checkable);
        EXPECT_EQ(bool(item->state().checked), row == 0);
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), row);
        ASSERT_NE(item->tableCellInterface(), nullptr);
        EXPECT_EQ(item->tableCellInterface()->rowIndex(), row);
        EXPECT_EQ(list->tableInterface()->cellAt(row, 0), item);
        // Where a reader's pointer goes to press it.
        const ListItem* shownItem = this->list()->Items()->Item(row);
        const QRect rect = this->list()->visualRect(this->list()->indexOf(shownItem));
        EXPECT_EQ(item->rect(), rect.translated(this->list()->viewport()->mapToGlobal(QPoint(0, 0))));
        EXPECT_EQ(list->childAt(item->rect().center().x(), item->rect().center().y()), item);
    }

    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QAccessibleInterface* b = list->child(1);
    EXPECT_TRUE(b->state().focused);
    EXPECT_TRUE(b->state().selected);
    EXPECT_EQ(list->focusChild(), b);
    EXPECT_EQ(list->tableInterface()->selectedRows(), QList<int>{1});

    // Unchecked first: b, c, a. Each interface still names its own item.
    QAccessibleInterface* c = list->child(2);
    action("SortByUnChecked")->trigger();
    EXPECT_EQ(list->child(0), b);
    EXPECT_EQ(list->child(1), c);
    EXPECT_EQ(list->indexOfChild(c), 1);
    EXPECT_EQ(c->text(QAccessible::Name), "c");

    const QAccessible::Id cId = QAccessible::uniqueId(c);
    this->list()->setSelected(itemCalled("c"));
    action("Deleteitem1")->trigger();
    EXPECT_EQ(QAccessible::accessibleInterface(cId), nullptr);
    EXPECT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "a");
}

} // namespace

namespace {

// A tick from the keyboard is a change of the document: closing asks.
TEST_F(Keyboard, AKeyboardTickMarksTheDocumentModified)
{
    startActive({writeFile("list.tkr", "0b\r\n0a\r\n")});
    ASSERT_FALSE(document().isModified());
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_TRUE(document().isModified());
    dlg->answers = {mrCancel};
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_TRUE(dlg->questions[0].message.startsWith("The contents of "));
}

// After Ins, a name and Enter, the new item is selected and has the focus,
// wherever its name sorts it: Shift+Del then deletes it, not the item that
// was selected before.
TEST_F(Keyboard, TheInsertedItemIsTheOneTheNextKeyActsOn)
{
    QStringList entries;
    for (int i = 0; i < 300; ++i)
        entries << QStringLiteral("item %1").arg(i, 3, 10, QChar(u'0'));
    startActive({writeFile("list.tkr", ("0" + entries.join("\r\n0") + "\r\n").toUtf8())});
    press(Qt::Key_Down); // "item 000", far from where "Zebra" goes
    ASSERT_EQ(list()->Selected()->Caption(), "item 000");
    press(Qt::Key_Insert);
    QTest::keyClicks(QApplication::focusWidget(), "Zebra");
    press(Qt::Key_Return);
    ASSERT_NE(list()->Selected(), nullptr);
    EXPECT_EQ(list()->Selected()->Caption(), "Zebra");
    EXPECT_EQ(list()->ItemFocused(), list()->Selected());
    EXPECT_TRUE(list()->viewport()->rect().intersects(
        list()->visualRect(list()->model()->index(list()->Items()->Count() - 1, 0))))
        << "the new item is in view";
    press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(captions().size(), 300);
    EXPECT_FALSE(captions().contains("Zebra"));
    EXPECT_TRUE(captions().contains("item 000"));
}

// A state folder that cannot take the log (a file in its place) stops no
// command: the typed name is kept, Save writes and clears the mark, and the
// window closes without asking again.
TEST_F(Keyboard, ALogThatCannotBeWrittenStopsNoCommand)
{
    const QString doc = writeFile("list.tkr", "0b\r\n");
    startActive({doc});
    writeFile("state", "not a folder");
    part<DebugLog>("DebugLog1")->setLogFile(path("state/DebugLog.Txt"));
    press(Qt::Key_Insert);
    QTest::keyClicks(QApplication::focusWidget(), "Tea");
    press(Qt::Key_Return);
    EXPECT_EQ(shown(), (QStringList{"b", "Tea"}));
    press(Qt::Key_S, Qt::ControlModifier);
    waitForSave();
    EXPECT_TRUE(dlg->questions.empty()) << dlg->questions[0].message.toStdString();
    EXPECT_EQ(readFile(doc), QByteArray("0b\r\n0Tea\r\n"));
    EXPECT_FALSE(document().isModified());
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(dlg->questions.empty());
}

} // namespace
