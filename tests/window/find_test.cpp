// Finding items from the keyboard: the find bar, typing in the list, and
// the desktop's standard keys on the menu commands.
#include "FindGate.h"
#include "WindowFixture.h"
#include "core/Contrast.h"
#include "window/FindBar.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <map>

namespace {

class Find : public WindowFixture {
protected:
    void startWith(const QStringList& entries)
    {
        start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        fill(entries);
    }
    // Keys as the platform delivers them to the window: shortcuts included.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->windowHandle(), key, modifiers);
        QApplication::processEvents();
    }
    // Letters beyond ASCII come as a keyboard layout that has them sends them.
    void type(const QString& text)
    {
        for (QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(QChar(c).toUpper().unicode()),
                                    QString(c), Qt::NoModifier);
        }
        QApplication::processEvents();
    }
    QString selected() const
    {
        const ListItem* item = list()->Selected();
        return item ? item->Caption() : QStringLiteral("(none)");
    }
    QString count() const { return part<FindBar>("FindBar1")->lblFindCount->text(); }
    QString note() const { return part<FindBar>("FindBar1")->lblFindNote->text(); }
    // What a screen reader is told of the count: a notification, by its name.
    QString spoken() const
    {
        QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(part<FindBar>("FindBar1")->lblFindCount);
        if (!notice || notice->role() != QAccessible::Notification)
            return QStringLiteral("(no notification)");
        return notice->text(QAccessible::Name);
    }
};

TEST_F(Find, CtrlFTypingEnterAndF3WalkTheMatchesAndWrap)
{
    startWith({"a pass", "b milk", "c PASSPORT", "d bypass", "e eggs"});
    EXPECT_FALSE(part<FindBar>("FindBar1")->isVisible());
    EXPECT_FALSE(action("Deleteitem1")->isEnabled());
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(part<FindBar>("FindBar1")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), part<FindBar>("FindBar1")->edtFind);
    // The bar stands between the list and the status bar.
    EXPECT_GT(part<FindBar>("FindBar1")->y(), list()->geometry().bottom());
    EXPECT_LT(part<FindBar>("FindBar1")->geometry().bottom(), statusBar()->y());

    type("Pas");
    EXPECT_EQ(selected(), "a pass");
    EXPECT_EQ(count(), "1 of 3");
    EXPECT_TRUE(action("Deleteitem1")->isEnabled()); // the window shows the selection at once
    EXPECT_EQ(spoken(), "1 of 3");

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* selected;
        const char* count;
        const char* note;
    } steps[] = {
        {Qt::Key_Return, Qt::NoModifier, "c PASSPORT", "2 of 3", ""},
        {Qt::Key_F3, Qt::NoModifier, "d bypass", "3 of 3", ""},
        {Qt::Key_Enter, Qt::KeypadModifier, "a pass", "1 of 3", "Reached the end, continued from the top"},
        {Qt::Key_F3, Qt::ShiftModifier, "d bypass", "3 of 3", "Reached the top, continued from the bottom"},
        {Qt::Key_Return, Qt::ShiftModifier, "c PASSPORT", "2 of 3", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.selected);
        press(s.key, s.modifiers);
        EXPECT_EQ(selected(), s.selected);
        EXPECT_EQ(count(), s.count);
        EXPECT_EQ(note(), s.note);
        EXPECT_EQ(QApplication::focusWidget(), part<FindBar>("FindBar1")->edtFind);
    }
    // A longer text stays on the item found while it still holds it.
    type("sp");
    EXPECT_EQ(selected(), "c PASSPORT");
    EXPECT_EQ(count(), "1 of 1");
}

TEST_F(Find, TheBoxOffersItsClearButtonOnceOpened)
{
    startWith({"a pass"});
    press(Qt::Key_F, Qt::ControlModifier);
    auto* bar = part<FindBar>("FindBar1");
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->edtFind->isClearButtonEnabled());
    // Typed into, the box shows the button, and a click on it clears the box.
    type(QStringLiteral("pass"));
    EXPECT_EQ(count(), QStringLiteral("1 of 1"));
    QToolButton* clear = nullptr;
    for (QToolButton* button : bar->edtFind->findChildren<QToolButton*>()) {
        if (button->isVisible())
            clear = button;
    }
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(bar->edtFind->text().isEmpty());
}

TEST_F(Find, F3FromTheListGoesOnWithTheLastText)
{
    startWith({"a pass", "b milk", "c pass"});
    press(Qt::Key_F3); // nothing sought yet: the bar asks
    ASSERT_TRUE(part<FindBar>("FindBar1")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), part<FindBar>("FindBar1")->edtFind);
    type("pass");
    press(Qt::Key_Escape);
    EXPECT_FALSE(part<FindBar>("FindBar1")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), list());
    press(Qt::Key_F3);
    EXPECT_EQ(selected(), "c pass");
    EXPECT_EQ(QApplication::focusWidget(), list());
    // Ctrl+F again: the box has the old text, selected, so typing replaces it.
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(part<FindBar>("FindBar1")->edtFind->selectedText(), "pass");
    type("milk");
    EXPECT_EQ(selected(), "b milk");
}

TEST_F(Find, MatchCaseAndAccentsCountAsTyped)
{
    startWith({"Café", "cafe", "un café noir"});
    press(Qt::Key_F, Qt::ControlModifier);
    type("café");
    EXPECT_EQ(selected(), "Café");
    EXPECT_EQ(count(), "1 of 2"); // "cafe" has no accent
    QTest::mouseClick(part<FindBar>("FindBar1")->chkMatchCase, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(selected(), "un café noir");
    EXPECT_EQ(count(), "1 of 1");
}

TEST_F(Find, NotFoundTurnsTheBoxRedAndSaysSo)
{
    startWith({"a pass", "b milk"});
    press(Qt::Key_F, Qt::ControlModifier);
    QLineEdit* box = part<FindBar>("FindBar1")->edtFind;
    const QColor normal = box->palette().color(QPalette::Base);
    type("visa");
    EXPECT_EQ(count(), "Not found");
    const QColor error = box->palette().color(QPalette::Base);
    EXPECT_NE(error, normal);
    EXPECT_GT(error.red(), error.green() + 20);
    EXPECT_EQ(spoken(), "Not found");
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Backspace);
    type("mil");
    EXPECT_EQ(count(), "1 of 1");
    EXPECT_EQ(box->palette().color(QPalette::Base), normal);
}

// A long list is searched and counted in slices between events; what comes
// out is what a short list shows at once.
TEST_F(Find, ALongListIsSearchedAndCountedInSlices)
{
    QStringList entries;
    for (int i = 0; i < 200000; ++i)
        entries << QStringLiteral("item %1").arg(i, 6, 10, QLatin1Char('0'));
    entries << "passport"
            << "zz passport";
    startWith(entries);
    press(Qt::Key_F, Qt::ControlModifier);
    type("zz pass");
    for (int i = 0; i < 400 && count().isEmpty(); ++i)
        QTest::qWait(25);
    EXPECT_EQ(selected(), "zz passport");
    EXPECT_EQ(count(), "1 of 1");
    press(Qt::Key_A, Qt::ControlModifier); // typing replaces the text
    type("visa");
    for (int i = 0; i < 400 && count() != "Not found"; ++i)
        QTest::qWait(25);
    EXPECT_EQ(count(), "Not found");
    EXPECT_EQ(selected(), "zz passport");
}

// Each letter typed while the worker still searches a long list replaces
// its search; an item renamed while the last one reads the list as it was
// is found and counted: the list is searched again as it is now.
TEST_F(Find, ALongListChangedWhileItIsSearchedIsSearchedAgain)
{
    QStringList entries;
    for (int i = 0; i < 50000; ++i)
        entries << QStringLiteral("item %1").arg(i, 6, 10, QLatin1Char('0'));
    entries << "zz passport";
    startWith(entries);
    press(Qt::Key_F, Qt::ControlModifier);
    FindGate gate;
    type("zz pass");
    ASSERT_TRUE(gate.arrived(1));
    EXPECT_EQ(count(), "");
    list()->Items()->Item(7)->setCaption(QStringLiteral("zz passes"));
    gate.open();
    for (int i = 0; i < 400 && count().isEmpty(); ++i)
        QTest::qWait(25);
    EXPECT_EQ(selected(), "zz passes");
    EXPECT_EQ(count(), "1 of 2");
}

// The colour comes from the palette: red on a light base and on a dark one,
// with the text still readable on it.
TEST(FindBarColours, NotFoundIsRedAndReadableInLightAndDarkPalettes)
{
    for (auto [base, text] : {std::pair{QColor(Qt::white), QColor(Qt::black)},
                              std::pair{QColor(0x1e, 0x1e, 0x1e), QColor(0xee, 0xee, 0xee)},
                              std::pair{QColor(0x2b, 0x2b, 0x40), QColor(Qt::white)}}) {
        SCOPED_TRACE(base.name().toStdString());
        QPalette normal;
        normal.setColor(QPalette::Base, base);
        normal.setColor(QPalette::Text, text);
        const QPalette p = FindBar::notFoundPalette(normal);
        const QColor error = p.color(QPalette::Base);
        EXPECT_GT(error.red(), error.green() + 20);
        EXPECT_GT(error.red(), error.blue() + 20);
        EXPECT_GE(contrastRatio(p.color(QPalette::Text), error), kTextContrast);
        // A dark theme stays dark.
        EXPECT_EQ(relativeLuminance(error) < 0.2, relativeLuminance(base) < 0.2);
    }
}

// The desktop's standard keys reach the menu commands, from the list and from
// the find box; the menus show them.
// The count follows the list while the bar is open: an insert, a rename
// and a delete count again, and what is selected stays selected.
TEST_F(Find, TheCountFollowsChangesOfTheList)
{
    startWith({"Bread", "Milk"});
    press(Qt::Key_F, Qt::ControlModifier);
    type("milk");
    ASSERT_EQ(count(), "1 of 1");
    ASSERT_EQ(selected(), "Milk");
    const auto counted = [&](const QString& wanted) {
        return QTest::qWaitFor([&] { return count() == wanted; }, 2000);
    };

    list()->setFocus();
    press(Qt::Key_Insert);
    type("Oat milk");
    press(Qt::Key_Return);
    EXPECT_TRUE(counted("2 of 2")) << count().toStdString(); // the new item, selected, is the second
    EXPECT_EQ(selected(), "Oat milk");

    press(Qt::Key_F2);
    type("Oats");
    press(Qt::Key_Return);
    EXPECT_TRUE(counted("1 found")) << count().toStdString(); // the selected item holds no "milk" now
    EXPECT_EQ(selected(), "Oats") << "a count selects nothing";

    press(Qt::Key_Up); // Milk
    press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(counted("Not found")) << count().toStdString();
}

TEST_F(Find, StandardKeysTriggerTheirCommands)
{
    startWith({"a pass"});
    struct Case {
        const char* action;
        QKeySequence::StandardKey key;
        QKeySequence also;
    } cases[] = {
        {"New1", QKeySequence::New, {}},
        {"Open1", QKeySequence::Open, {}},
        {"Save1", QKeySequence::Save, {}},
        {"Saveas1", QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"Print1", QKeySequence::Print, {}},
        {"Find1", QKeySequence::Find, {}},
        {"FindNext1", QKeySequence::FindNext, QKeySequence(Qt::Key_F3)},
        {"FindPrevious1", QKeySequence::FindPrevious, QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {"Exit2", QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    // Open, Save (a new list asks for a name), Save as and Print ask, and are cancelled.
    dlg->files.assign(6, std::nullopt);
    dlg->prints.assign(2, std::nullopt);
    for (bool fromFindBox : {false, true}) {
        for (const Case& c : cases) {
            QAction* action = this->action(c.action);
            SCOPED_TRACE(action->objectName().toStdString() + (fromFindBox ? " from the find box" : " from the list"));
            QList<QKeySequence> expected = QKeySequence::keyBindings(c.key);
            if (!c.also.isEmpty() && !expected.contains(c.also))
                expected << c.also;
            ASSERT_FALSE(expected.isEmpty());
            EXPECT_EQ(action->shortcuts(), expected);
            if (action == this->action("Exit2") && !fromFindBox)
                continue; // closes the window: last
            if (fromFindBox)
                part<FindBar>("FindBar1")->Open();
            else
                list()->setFocus();
            QApplication::processEvents();
            if (action == this->action("Save1")) { // enabled with changes to save
                document().setModified(true);
                refresh();
            }
            QSignalSpy triggered(action, &QAction::triggered);
            for (const QKeySequence& key : expected) {
                QTest::keySequence(form->windowHandle(), key);
                QApplication::processEvents();
            }
            EXPECT_EQ(triggered.count(), expected.size());
            document().setModified(false);
            refresh();
        }
    }
    EXPECT_FALSE(form->isVisible()); // Quit closed it
    EXPECT_EQ(dlg->fileRequests.size(), 6u);
    EXPECT_EQ(dlg->printDialogsShown, 2);
}

// No key stands for two commands, and the original keys are where they were.
TEST_F(Find, NoKeyServesTwoCommands)
{
    start();
    std::map<QString, QString> owner;
    for (QAction* menu : part<QMenuBar>("MainMenu1")->actions()) {
        for (QAction* a : menu->menu()->actions()) {
            for (const QKeySequence& key : a->shortcuts()) {
                const auto [it, fresh] = owner.emplace(key.toString(), a->objectName());
                EXPECT_TRUE(fresh) << key.toString().toStdString() << ": " << it->second.toStdString() << " and "
                                   << a->objectName().toStdString();
            }
        }
    }
    EXPECT_EQ(owner["Ins"], "Insertitem1");
    EXPECT_EQ(owner["Shift+Del"], "Deleteitem1");
    EXPECT_EQ(owner["F1"], "Viewhelp1");
    EXPECT_EQ(owner["F3"], "FindNext1");
    // The context menu copies the first three Edit items: Find stays out of it.
    QList<QAction*> edit = part<QMenu>("Edit1")->actions();
    EXPECT_EQ(edit.indexOf(action("Find1")), 4);
    EXPECT_TRUE(edit.at(3)->isSeparator());
}

// Typing in the list goes to the next item whose caption starts with it.
TEST_F(Find, TypingInTheListJumpsToTheCaptionThatStartsWithIt)
{
    startWith({"apple", "Banana", "blueberry", "cherry", "passport"});
    ChecklistView* list = this->list();
    list->setFocus();
    QTest::keyClicks(list, "bl");
    QApplication::processEvents();
    EXPECT_EQ(selected(), "blueberry");
    EXPECT_TRUE(action("Deleteitem1")->isEnabled());
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(list, "b"); // a new search goes on past the current item
    EXPECT_EQ(selected(), "Banana");
    QTest::keyClicks(list, "b"); // the same letter again: the next one with it
    EXPECT_EQ(selected(), "blueberry");
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(list, "PASS");
    EXPECT_EQ(selected(), "passport");
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(list, "z"); // nothing starts with it: the selection stays
    EXPECT_EQ(selected(), "passport");
}

} // namespace
