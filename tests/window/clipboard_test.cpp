// Cut, Copy and Paste in the main window, through their keys: items go out
// as text and as Markdown task lines, and task lines come in as new items.
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSet>
#include <QTest>

namespace {

// Documents are written as one digit plus caption per line, 1 for checked and 0 for unchecked.
// Each test loads one through startWith, drives the window with synthesized keys or triggered
// actions, then reads back the list, the clipboard or the undo history. The clipboard belongs to
// the whole application and outlives a form, so a test that pastes first fills it itself, with
// putText, its own QMimeData or a cut.
class Clipboard : public WindowFixture {
protected:
    void startWith(const QByteArray& document)
    {
        start({writeFile("list.tkr", document)});
        // Keyboard focus, and with it shortcut handling, depends on an active window, so no key
        // may be sent before this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the window, not to a chosen widget, so Qt itself decides whether a
        // shortcut or the focused widget gets it.
        QTest::keyClick(form->windowHandle(), key, modifiers);
        QApplication::processEvents();
    }
    void select(const QString& caption)
    {
        // Selection and focus are separate settings of the list, so both are pointed at the same
        // item.
        list()->setSelected(itemCalled(caption));
        list()->setItemFocused(itemCalled(caption));
        refresh();
    }
    static void putText(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        QApplication::processEvents();
    }
    static QString clipboardMarkdown()
    {
        // The result is an empty string both when there is no mime data and when the Markdown
        // format is absent.
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data ? QString::fromUtf8(data->data("text/markdown")) : QString();
    }
};

TEST_F(Clipboard, TheEditMenuHasCutCopyPasteAfterTheDesignsItemsAndTheContextMenuKeepsItsThree)
{
    startWith("0a\r\n");
    QStringList edit;
    for (QAction* a : part<QMenu>("Edit1")->actions())
        edit << a->objectName();
    EXPECT_EQ(edit, (QStringList{"Insertitem1", "Deleteitem1", "Change1", "N4", "Find1", "FindNext1", "FindPrevious1",
                                 "N1", "Undo1", "Redo1", "N5", "Cut1", "Copy1", "Paste1"}));
    EXPECT_EQ(action("Cut1")->text(), "Cu&t");
    EXPECT_EQ(action("Copy1")->text(), "C&opy");
    EXPECT_EQ(action("Paste1")->text(), "Pa&ste");
    EXPECT_EQ(action("Copy1")->shortcut(), QKeySequence(QKeySequence::Copy));
    QStringList popup;
    for (QAction* a : part<QMenu>("PopupMenu1")->actions())
        popup << a->objectName();
    EXPECT_EQ(popup, (QStringList{"One1", "Two1", "Three1"}));
    // Nothing to cut or copy until an item is selected.
    EXPECT_FALSE(action("Cut1")->isEnabled());
    EXPECT_FALSE(action("Copy1")->isEnabled());
    select("a");
    EXPECT_TRUE(action("Cut1")->isEnabled());
    EXPECT_TRUE(action("Copy1")->isEnabled());
}

// The design's Alt+E, C still changes the item: the new commands take
// letters no other Edit item has (a letter two items share would only move
// between them in the open menu, choosing neither).
TEST_F(Clipboard, EachLetterOfTheEditMenuChoosesOneCommand)
{
    startWith("0a\r\n");
    QStringList letters;
    for (QAction* a : part<QMenu>("Edit1")->actions()) {
        const QString text = a->text();
        // For "Cu&t" the ampersand is at 2 and the letter is "t". Entries without an ampersand
        // give -1 and are skipped, and the size check guards against one at the very end.
        const qsizetype amp = text.indexOf(u'&');
        if (amp >= 0 && amp + 1 < text.size())
            letters << text.mid(amp + 1, 1).toLower();
    }
    // The set drops repeats, so the sizes agree only when every letter is unique; a failure prints
    // the letters.
    EXPECT_EQ(letters.size(), QSet<QString>(letters.begin(), letters.end()).size()) << letters.join(' ').toStdString();
    EXPECT_TRUE(letters.contains("c") && letters.contains("o") && letters.contains("s")) << "Change item, Copy, Paste";
}

TEST_F(Clipboard, CopyPutsTheCaptionAndAMarkdownTaskLine)
{
    // The accented caption checks the UTF-8 path from the file through to the Markdown bytes.
    startWith(u"1Crème brûlée\r\n0Pie\r\n"_qs.toUtf8());
    for (auto [caption, markdown] :
         {std::pair{u"Crème brûlée"_qs, u"- [x] Crème brûlée"_qs}, std::pair{u"Pie"_qs, u"- [ ] Pie"_qs}}) {
        select(caption);
        press(Qt::Key_C, Qt::ControlModifier);
        // The plain text is the bare caption; only the Markdown carries the mark.
        EXPECT_EQ(QApplication::clipboard()->text(), caption);
        EXPECT_EQ(clipboardMarkdown(), markdown);
    }
    EXPECT_EQ(captions().size(), 2);
    EXPECT_FALSE(document().isModified());
}

TEST_F(Clipboard, CutCopiesAndDeletesInOneStep)
{
    startWith("0a\r\n1b\r\n0c\r\n");
    select("b");
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(captions(), (QStringList{"a", "c"}));
    EXPECT_EQ(clipboardMarkdown(), "- [x] b");
    EXPECT_EQ(document().history().undoText(), "Cut");
    EXPECT_EQ(statusBar()->PanelText(0), "Modified");
    // A single undo must bring back the item, its place and its mark, and return the document to
    // its unmodified state.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), (QStringList{"a", "[x] b", "c"}));
    EXPECT_FALSE(document().isModified());
    // Cut and Paste move an item into another list, mark and all.
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // The redo has modified the document again, so the answer must be in place before New1 is
    // triggered.
    dlg->answers = {mrNo}; // the cut is not saved
    action("New1")->trigger();
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(), (QStringList{"[x] b"}));
}

// Each kind of line the clipboard may hold, pasted into a list of "Milk"
// and "Bread" sorted checked first.
TEST_F(Clipboard, PasteTakesEveryLineAsAnItemKeepingMarksAndLeavingOutWhatTheListHas)
{
    // The field shown is the whole list after the paste, in display order. In the duplicates case
    // "milk" and "BREAD" match existing items and "jam" matches the "Jam" just pasted, so three
    // lines are left out and one is added; Bread keeps its mark although the pasted line is
    // unchecked.
    struct Case {
        const char* name;
        QString text;
        QStringList shown;
        QString note;
    } cases[] = {
        {"markdown task lines",
         "- [ ] Eggs\n  * [X] Jam\n- [x] Tea\n",
         {"[x] Bread", "[x] Jam", "[x] Tea", "Eggs", "Milk"},
         ""},
        {"todo.txt", "x Jam\r\n(A) Tea\r\n", {"[x] Bread", "[x] Jam", "(A) Tea", "Milk"}, ""},
        {"plain lines, blank lines skipped", "Jam\n\n   \nTea", {"[x] Bread", "Jam", "Milk", "Tea"}, ""},
        {"duplicates in any case left out",
         "milk\n- [ ] BREAD\nJam\njam\n",
         {"[x] Bread", "Jam", "Milk"},
         "3 lines already in the list were left out"},
        {"only a duplicate", "Milk", {"[x] Bread", "Milk"}, "1 line already in the list was left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith("0Milk\r\n1Bread\r\n");
        action("SortByChecked")->trigger();
        // Clearing the flag and counting the steps after the sort means the checks below measure
        // the paste alone.
        document().setModified(false);
        const int steps = document().history().count();
        putText(c.text);
        press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(statusBar()->Note(), c.note);
        // The list starts with two items, so more than two means something was added. Pasting only
        // "Milk" leaves two, and then neither a modification nor an undo step is expected.
        const bool added = c.shown.size() > 2;
        EXPECT_EQ(document().isModified(), added);
        EXPECT_EQ(document().history().count(), steps + (added ? 1 : 0));
        if (added) {
            // One step takes the whole paste back; the first new item shown is selected.
            ASSERT_NE(list()->Selected(), nullptr);
            EXPECT_FALSE(list()->Selected()->Caption() == "Milk" || list()->Selected()->Caption() == "Bread");
            EXPECT_EQ(list()->Selected(), list()->ItemFocused());
            EXPECT_EQ(document().history().undoText(), "Paste");
            press(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Milk"}));
            EXPECT_FALSE(document().isModified());
        }
        // The window is destroyed here so that the next case starts with a new one.
        form.reset();
    }
}

TEST_F(Clipboard, MarkdownIsPreferredToTheTextBesideIt)
{
    startWith("0Milk\r\n");
    auto* data = new QMimeData;
    // The two formats differ in the mark: the plain text would give an unchecked Jam, so "[x] Jam"
    // proves which one was read.
    data->setText("Jam");
    data->setData("text/markdown", "- [x] Jam");
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(), (QStringList{"[x] Jam", "Milk"}));
}

TEST_F(Clipboard, KeysInTheRenameEditorStayTheEditors)
{
    startWith("0Milk\r\n");
    putText("Jam");
    select("Milk");
    press(Qt::Key_F2);
    ASSERT_TRUE(list()->IsEditing());
    // The focus widget is taken as the editor, which holds only while editing is under way, hence
    // the assertion before it.
    QWidget* editor = QApplication::focusWidget();
    // End drops any selection and moves the cursor behind "Milk", so the paste appends instead of
    // replacing.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Had the window's Paste taken the key, "Jam" would be a second item instead of part of this
    // caption.
    EXPECT_EQ(captions(), (QStringList{"MilkJam"}));
}

} // namespace
