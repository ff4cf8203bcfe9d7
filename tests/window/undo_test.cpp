// Undo and redo in the main window, through the keys and clicks that make
// and take back each change.
#include "WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

class Undo : public WindowFixture {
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
    void undo() { press(Qt::Key_Z, Qt::ControlModifier); }
    void redo() { press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    // The keyboard's focus and selection on the item, as Down and Up leave them.
    void focus(const QString& caption)
    {
        list()->setSelected(itemCalled(caption));
        list()->setItemFocused(itemCalled(caption));
        refresh(); // as the keys that move there refresh
    }
    // Replaces the open editor's text by typing and confirms with Enter.
    void type(const QString& text)
    {
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << "no editor open";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    QString selected() const
    {
        const ListItem* item = list()->Selected();
        return item ? item->Caption() : QString();
    }
    bool modifiedShown() const { return statusBar()->PanelText(0) == QLatin1String("Modified"); }
};

// The entries as each sort mode orders them: by caption, unchecked or
// checked items first.
QStringList inOrder(int mode, QStringList entries)
{
    const auto checked = [](const QString& e) { return e.startsWith(QLatin1String("[x] ")); };
    const auto caption = [&](const QString& e) { return checked(e) ? e.mid(4) : e; };
    std::stable_sort(entries.begin(), entries.end(), [&](const QString& a, const QString& b) {
        if (mode != 0 && checked(a) != checked(b))
            return mode == 1 ? !checked(a) : checked(a);
        return caption(a) < caption(b);
    });
    return entries;
}

// Every change, in every sort mode: one Ctrl+Z gives back the list as it
// was, in the order the sort gives it, with the item selected; Ctrl+Shift+Z
// makes the change again.
TEST_F(Undo, EveryChangeUndoesAndRedoesInEverySortMode)
{
    const QStringList start{"a", "[x] b", "c", "[x] d", "e"};
    struct Case {
        const char* name;
        std::function<void()> change;
        QString step;      // the step's name in the menu
        QStringList after; // the items after it
        QString selected;  // selected after the undo; "" for the insert: see below
    } cases[] = {
        {"Space ticks",
         [this] {
             focus("c");
             press(Qt::Key_Space);
         },
         "Tick",
         {"a", "[x] b", "[x] c", "[x] d", "e"},
         "c"},
        {"a check box press clears",
         [this] {
             const QRect box = list()->CheckRect(itemCalled("b"));
             QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box.center());
             QApplication::processEvents();
         },
         "Untick",
         {"a", "b", "c", "[x] d", "e"},
         "b"},
        {"Ins, a name and Enter insert",
         [this] {
             press(Qt::Key_Insert);
             type("f");
         },
         "Insert item",
         {"a", "[x] b", "c", "[x] d", "e", "f"},
         ""},
        {"F2 renames",
         [this] {
             focus("a");
             press(Qt::Key_F2);
             type("g");
         },
         "Rename item",
         {"g", "[x] b", "c", "[x] d", "e"},
         "a"},
        {"Shift+Del deletes",
         [this] {
             focus("d");
             press(Qt::Key_Delete, Qt::ShiftModifier);
         },
         "Delete item",
         {"a", "[x] b", "c", "e"},
         "d"},
        {"Uncheck All",
         [this] {
             dlg->answers.push_back(mrYes);
             action("UncheckAll1")->trigger();
         },
         "Uncheck All",
         {"a", "b", "c", "d", "e"},
         "b"},
    };
    for (int mode = 0; mode < 3; ++mode) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in sort mode " + std::to_string(mode));
            startActive();
            fill(start);
            QAction* const modes[] = {action("AlphaSort"), action("SortByUnChecked"), action("SortByChecked")};
            modes[mode]->trigger();
            ASSERT_EQ(shown(), inOrder(mode, start));

            c.change();
            // The inserted item is selected; once the undo takes it away, the
            // selection goes to the item that comes to stand in its row, as
            // after a delete.
            const qsizetype newRow = shown().indexOf(QStringLiteral("f"));
            QStringList changed = shown();
            changed.sort();
            QStringList after = c.after;
            after.sort();
            ASSERT_EQ(changed, after);
            EXPECT_EQ(action("Undo1")->text(), "&Undo " + c.step);
            EXPECT_EQ(action("Redo1")->text(), "&Redo");
            EXPECT_FALSE(action("Redo1")->isEnabled());

            undo();
            EXPECT_EQ(shown(), inOrder(mode, start));
            if (newRow >= 0) {
                const QStringList now = shown();
                EXPECT_EQ(selected(), QString(now[std::min(newRow, now.size() - 1)]).remove(QStringLiteral("[x] ")));
            } else {
                EXPECT_EQ(selected(), c.selected);
            }
            EXPECT_EQ(statusBar()->PanelText(1), QStringLiteral("2 checked of 5"));
            EXPECT_FALSE(modifiedShown()) << "back at the list as it was filled";
            EXPECT_EQ(action("Undo1")->text(), "&Undo");
            EXPECT_FALSE(action("Undo1")->isEnabled());
            EXPECT_EQ(action("Redo1")->text(), "&Redo " + c.step);

            redo();
            EXPECT_EQ(shown(), inOrder(mode, c.after));
            EXPECT_TRUE(modifiedShown());
            EXPECT_EQ(action("Undo1")->text(), "&Undo " + c.step);
            form.reset();
        }
    }
}

// A deleted item comes back as the item the earlier steps changed: its
// tick and its rename undo after the delete's undo, and redo again.
TEST_F(Undo, StepsBeforeADeleteApplyToTheItemItBringsBack)
{
    startActive();
    fill({"a", "b", "c"});
    focus("b");
    press(Qt::Key_Space);
    press(Qt::Key_F2);
    type("x");
    focus("x");
    press(Qt::Key_Delete, Qt::ShiftModifier);
    press(Qt::Key_Insert); // a new item, where the deleted one was in memory
    type("n");
    EXPECT_EQ(shown(), (QStringList{"a", "c", "n"}));
    for (const QStringList& expected : {QStringList{"a", "c"}, QStringList{"a", "c", "[x] x"},
                                        QStringList{"a", "[x] b", "c"}, QStringList{"a", "b", "c"}}) {
        undo();
        EXPECT_EQ(shown(), expected);
    }
    EXPECT_FALSE(modifiedShown());
    for (int i = 0; i < 4; ++i)
        redo();
    EXPECT_EQ(shown(), (QStringList{"a", "c", "n"}));
}

// The item an undo puts back is scrolled into view.
TEST_F(Undo, TheItemPutBackIsScrolledIntoView)
{
    startActive();
    QStringList entries;
    for (int i = 0; i < 3000; ++i)
        entries << QStringLiteral("item %1").arg(i, 4, 10, QLatin1Char('0'));
    fill(entries);
    focus("item 2999");
    press(Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(this->list()->Items()->Count(), 2999);
    press(Qt::Key_Home);
    ChecklistView* list = this->list();
    ASSERT_FALSE(list->viewport()->rect().contains(list->visualRect(list->model()->index(2998, 0)).center()));
    undo();
    const ListItem* back = itemCalled("item 2999");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(list->Selected(), back);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->indexOf(back)).center()));
}

// "Modified" follows the saved state: undoing back to what was saved clears
// it, undoing past it or redoing away from it shows it again. A new
// document, an open, a recent file and an import start with nothing to undo.
TEST_F(Undo, ModifiedFollowsTheSavedStateAndDocumentsStartWithNothingToUndo)
{
    const QString file = writeFile("list.tkr", "0a\r\n0b\r\n0c\r\n");
    startActive({file});
    focus("a");
    press(Qt::Key_Space);
    saveNow();
    EXPECT_FALSE(modifiedShown());
    focus("b");
    press(Qt::Key_Space);
    EXPECT_TRUE(modifiedShown());
    // A right-button press marks the document too, but changes no item.
    const QRect label = list()->LabelRect(itemCalled("c"));
    QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, label.center());
    QApplication::processEvents();
    undo();
    EXPECT_FALSE(modifiedShown());
    EXPECT_FALSE(action("Save1")->isEnabled());
    EXPECT_EQ(shown(), (QStringList{"[x] a", "b", "c"}));
    undo();
    EXPECT_TRUE(modifiedShown());
    EXPECT_TRUE(action("Save1")->isEnabled());
    redo();
    EXPECT_FALSE(modifiedShown());
    redo();
    EXPECT_TRUE(modifiedShown());
    EXPECT_EQ(readFile(file), "1a\r\n0b\r\n0c\r\n");

    const QString other = writeFile("other.tkr", "0x\r\n");
    const QString import = writeFile("import.txt", "one line\r\nand another\r\n");
    struct Replacement {
        const char* name;
        std::function<void()> run;
    } replacements[] = {
        {"New", [&] { action("New1")->trigger(); }},
        {"Open",
         [&] {
             dlg->files.push_back(other);
             action("Open1")->trigger();
         }},
        {"a recent file",
         [&] {
             const RecentFileList* recent = part<RecentFileList>("dfsMRUFileList1");
             recent->MenuItems().at(recent->Items().indexOf(file))->trigger();
         }},
        {"Import",
         [&] {
             dlg->files.push_back(import);
             action("Import1")->trigger();
         }},
    };
    for (const Replacement& r : replacements) {
        SCOPED_TRACE(r.name);
        if (list()->Items()->Count() == 0)
            fill({"a"});
        focus(list()->Items()->Item(0)->Caption());
        press(Qt::Key_Space);
        ASSERT_TRUE(action("Undo1")->isEnabled());
        dlg->answers.push_back(mrNo); // do not save the tick
        r.run();
        EXPECT_FALSE(action("Undo1")->isEnabled());
        EXPECT_EQ(action("Undo1")->text(), "&Undo");
        EXPECT_FALSE(modifiedShown());
        const QStringList loaded = shown();
        undo();
        EXPECT_EQ(shown(), loaded);
        EXPECT_FALSE(modifiedShown());
    }
}

// Undo and Redo follow the design's Edit items after a separator (the
// clipboard's commands come after them), with the desktop's keys; the
// context menu keeps its three items.
TEST_F(Undo, UndoAndRedoFollowTheDesignsEditItems)
{
    start();
    const QList<QAction*> edit = part<QMenu>("Edit1")->actions();
    ASSERT_GE(edit.size(), 6);
    EXPECT_EQ(edit.mid(0, 3), (QList<QAction*>{action("Insertitem1"), action("Deleteitem1"), action("Change1")}));
    const qsizetype undo = edit.indexOf(action("Undo1"));
    ASSERT_EQ(undo, edit.indexOf(action("FindPrevious1")) + 2);
    EXPECT_TRUE(edit[undo - 1]->isSeparator());
    EXPECT_EQ(edit[undo + 1], action("Redo1"));
    EXPECT_EQ(action("Undo1")->objectName(), "Undo1");
    EXPECT_EQ(action("Redo1")->objectName(), "Redo1");
    EXPECT_EQ(action("Undo1")->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    EXPECT_EQ(action("Redo1")->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
    EXPECT_EQ(action("Undo1")->text(), "&Undo");
    EXPECT_EQ(action("Redo1")->text(), "&Redo");
    EXPECT_FALSE(action("Undo1")->isEnabled());
    EXPECT_FALSE(action("Redo1")->isEnabled());
    refresh();
    QStringList popup;
    for (const QAction* a : part<QMenu>("PopupMenu1")->actions())
        popup << a->text();
    EXPECT_EQ(popup, (QStringList{"Insert item", "Delete item", "&Change item"}));
}

} // namespace
