// The main window from the keyboard, and what it tells a screen reader.
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>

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
    EXPECT_EQ(QApplication::focusWidget(), form->lvMain);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_EQ(shown(), (QStringList{"[x] a", "b"}));
    EXPECT_TRUE(dlg->questions.empty());
    EXPECT_TRUE(dlg->fileRequests.empty());
}

TEST_F(Keyboard, ToolBarClicksLeaveTheFocusOnTheList)
{
    startActive();
    fill({"a", "b"});
    for (QToolButton* b : {form->btnSortByChecked, form->btnSortByAlpha, form->btnInsert}) {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
        if (b == form->btnInsert) // the new item's editor has the focus; Escape closes it
            press(Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), form->lvMain) << b->objectName().toStdString();
    }
}

TEST_F(Keyboard, TabGoesBetweenTheListAndStayOnTopOnly)
{
    startActive();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->chkStayOnTop);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->lvMain);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->chkStayOnTop);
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
    form->UncheckAll1->trigger();
    EXPECT_EQ(shown(), QStringList{"a"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form->lvMain; }, 1000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    dlg = std::make_unique<ScriptedDialogs>();
}

TEST_F(Keyboard, ScreenReadersReadButtonsItemsAndStatus)
{
    startActive({writeFile("list.tkr", "0b\r\n1a\r\n")});
    struct { QToolButton* button; const char* name; } buttons[] = {
        {form->btnNew, "New checklist"}, {form->btnOpen, "Open checklist file"}, {form->btnSave, "Save checklist file"},
        {form->btnPrint, "Print"}, {form->btnExit, "Exit"}, {form->btnInsert, "Insert checklist item"},
        {form->btnDelete, "Deleted currect item"}, {form->btnEdit, "Edit current item"},
        {form->btnSortByAlpha, "Alpha sort"}, {form->btnSortByUnChecked, "Sort by unchecked"},
        {form->btnSortByChecked, "Sort by checked"},
    };
    for (const auto& b : buttons) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b.button);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromLatin1(b.name));
        EXPECT_EQ(bool(iface->state().disabled), !b.button->isEnabled()) << b.name;
    }
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(form->btnSave)->state().disabled); // nothing to save yet

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->lvMain);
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
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(form->lvMain)->child(1)->state().checked);

    form->FModified = true;
    form->UpdateView(true);
    const QList<QLabel*> panels = form->StatusBar1->findChildren<QLabel*>();
    QStringList names;
    for (QLabel* panel : panels)
        names << QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name);
    EXPECT_TRUE(names.contains("Modified")) << names.join('|').toStdString();
    EXPECT_TRUE(names.contains("2 checked of 2")) << names.join('|').toStdString();
}

} // namespace

namespace {

// A tick from the keyboard is a change of the document: closing asks.
TEST_F(Keyboard, AKeyboardTickMarksTheDocumentModified)
{
    startActive({writeFile("list.tkr", "0b\r\n0a\r\n")});
    ASSERT_FALSE(form->FModified);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_TRUE(form->FModified);
    dlg->answers = {mrCancel};
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_TRUE(dlg->questions[0].message.startsWith("The contents of "));
}

} // namespace
