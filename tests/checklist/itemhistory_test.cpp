// The history of a list's changes without a window: each command one step,
// undone and redone exactly, items brought back at their own address.
#include "checklist/ItemHistory.h"
#include "checklist/ListItems.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The list as "caption" or "[x] caption", in its order; read after each
// command, with the list's kept orders checked on the way.
QStringList shown(const ListItems& items)
{
    items.checkInvariant();
    QStringList out;
    for (int i = 0; i < items.Count(); ++i)
        out << (items.Item(i)->Checked() ? QStringLiteral("[x] ") : QString()) + items.Item(i)->Caption();
    return out;
}

ListItem* called(const ListItems& items, const QString& caption)
{
    for (int i = 0; i < items.Count(); ++i)
        if (items.Item(i)->Caption() == caption)
            return items.Item(i);
    return nullptr;
}

class History : public ::testing::Test {
protected:
    void SetUp() override
    {
        history.reset(); // before the items it holds go with the list
        items.Clear();
        for (const char* entry : {"a", "[x] b", "c", "[x] d"}) {
            const QString e = QString::fromLatin1(entry);
            ListItem* item = items.Add();
            item->setCaption(e.startsWith(QLatin1String("[x] ")) ? e.mid(4) : e);
            item->setChecked(e.startsWith(QLatin1String("[x] ")));
        }
        history = std::make_unique<ItemHistory>(&items);
    }
    // A tick as the list view makes it: the mark flips, then it is reported.
    void tick(const QString& caption)
    {
        ListItem* item = called(items, caption);
        item->setChecked(!item->Checked());
        history->ticked(item);
    }
    // A rename as the list view makes it: reported, then stored.
    void rename(const QString& from, const QString& to)
    {
        ListItem* item = called(items, from);
        history->renaming(item, to);
        item->setCaption(to);
    }
    ListItems items;
    std::unique_ptr<ItemHistory> history;
    void TearDown() override { history.reset(); }
};

// Every command: its step's name, the list after it, after its undo (the
// list before it) and after its redo.
TEST_F(History, EachCommandIsOneStepUndoneAndRedoneExactly)
{
    const QStringList before{"a", "[x] b", "c", "[x] d"};
    struct Case {
        const char* name;
        std::function<void()> command;
        QString stepName;
        QStringList after;
        QString shownAfterUndo; // the item undo gives to show; empty: none
    } cases[] = {
        {"tick", [this] { tick("a"); }, "Tick", {"[x] a", "[x] b", "c", "[x] d"}, "a"},
        {"untick", [this] { tick("b"); }, "Untick", {"a", "b", "c", "[x] d"}, "b"},
        {"rename", [this] { rename("c", "C2"); }, "Rename item", {"a", "[x] b", "C2", "[x] d"}, "c"},
        {"insert and name it",
         [this] {
             ListItem* item = history->insert("New Item");
             history->renaming(item, "e");
             item->setCaption("e");
             history->endNaming();
         },
         "Insert item",
         {"a", "[x] b", "c", "[x] d", "e"},
         ""},
        {"delete a ticked item",
         [this] { history->remove(called(items, "b")); },
         "Delete item",
         {"a", "c", "[x] d"},
         "b"},
        {"uncheck all", [this] { history->uncheckAll(); }, "Uncheck All", {"a", "b", "c", "d"}, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.command();
        EXPECT_EQ(shown(items), c.after);
        ASSERT_EQ(history->count(), 1);
        EXPECT_EQ(history->undoText(), c.stepName);
        ListItem* back = history->undo();
        // An item put back comes at the end: its place is the sort's business.
        QStringList restored = shown(items), expected = before;
        restored.sort();
        expected.sort();
        EXPECT_EQ(restored, expected);
        EXPECT_EQ(back ? back->Caption() : QString(), c.shownAfterUndo);
        EXPECT_EQ(items.CheckedCount(), 2);
        EXPECT_EQ(history->redoText(), c.stepName);
        history->redo();
        EXPECT_EQ(shown(items), c.after);
        EXPECT_FALSE(history->canRedo());
    }
}

// A deleted item comes back at its own address, so the steps before the
// delete still name it: its earlier tick and rename undo on the item.
TEST_F(History, StepsBeforeADeleteFindTheItemItBroughtBack)
{
    ListItem* a = called(items, "a");
    tick("a");
    rename("a", "A1");
    history->remove(a);
    history->insert("New Item"); // would take the freed place of a deleted item
    history->endNaming();
    EXPECT_EQ(shown(items), (QStringList{"[x] b", "c", "[x] d", "New Item"}));
    history->undo();               // insert
    EXPECT_EQ(history->undo(), a); // delete
    EXPECT_EQ(shown(items), (QStringList{"[x] b", "c", "[x] d", "[x] A1"}));
    history->undo(); // rename
    history->undo(); // tick
    EXPECT_EQ(shown(items), (QStringList{"[x] b", "c", "[x] d", "a"}));
    // And forward again, through the same item.
    for (int i = 0; i < 4; ++i)
        history->redo();
    EXPECT_EQ(shown(items), (QStringList{"[x] b", "c", "[x] d", "New Item"}));
    EXPECT_EQ(items.CheckedCount(), 2);
}

// Uncheck All remembers the items it cleared, also through a delete and its
// undo; undone, it ticks those again and no others.
TEST_F(History, UncheckAllGivesBackExactlyTheTicksItCleared)
{
    history->uncheckAll();
    history->remove(called(items, "d"));
    history->undo();
    history->undo();
    EXPECT_EQ(shown(items), (QStringList{"a", "[x] b", "c", "[x] d"}));
    history->redo();
    EXPECT_EQ(shown(items), (QStringList{"a", "b", "c", "d"}));
    // Nothing ticked: no step.
    history->redo();
    history->uncheckAll();
    EXPECT_EQ(history->count(), 2);
    EXPECT_EQ(history->undoText(), "Delete item");
}

// The name given in the editor the insert opened is part of the insert; a
// rename after that editor closed is a step of its own.
TEST_F(History, ANewItemsNameBelongsToItsInsertUntilNamingEnds)
{
    ListItem* item = history->insert("New Item");
    history->renaming(item, "e");
    item->setCaption("e");
    history->endNaming();
    history->renaming(item, "f");
    item->setCaption("f");
    EXPECT_EQ(history->count(), 2);
    EXPECT_EQ(history->undoText(), "Rename item");
    history->undo();
    EXPECT_EQ(item->Caption(), "e");
    history->undo();
    EXPECT_EQ(items.Count(), 4);
    // A rename to the same caption, or a refused one, is no step.
    history->renaming(called(items, "a"), "a");
    EXPECT_FALSE(history->canUndo());
}

// Changes that the steps make themselves are not recorded again.
TEST_F(History, ChangesMadeByUndoAreNotRecorded)
{
    ListItem* a = called(items, "a");
    items.OnChange = [this](ListItem* item, TItemChange change) {
        if (change == ctState)
            history->ticked(item);
    };
    a->setChecked(true);
    history->uncheckAll();
    ASSERT_EQ(history->count(), 2);
    history->undo();
    history->undo();
    history->redo();
    EXPECT_EQ(history->count(), 2);
    EXPECT_EQ(shown(items), (QStringList{"[x] a", "[x] b", "c", "[x] d"}));
    items.OnChange = nullptr;
}

// The clean state is the saved one: undoing back to it, or redoing back to
// it, is clean; a new step after undoing below it never is again.
TEST_F(History, CleanIsWhereTheItemsWereSaved)
{
    EXPECT_TRUE(history->isClean());
    tick("a");
    history->setClean();
    tick("c");
    EXPECT_FALSE(history->isClean());
    history->undo();
    EXPECT_TRUE(history->isClean());
    history->undo();
    EXPECT_FALSE(history->isClean());
    history->redo();
    EXPECT_TRUE(history->isClean());
    history->undo();
    tick("d");
    EXPECT_FALSE(history->isClean());
    history->undo();
    EXPECT_FALSE(history->isClean());
}

// A list emptied (a new document, a load) or an item deleted behind the
// history's back leaves no step naming items that are gone.
TEST_F(History, ClearingTheListOrDeletingBehindItsBackEmptiesIt)
{
    for (const auto& drop : std::vector<std::function<void(ListItems&)>>{[](ListItems& l) { l.Clear(); },
                                                                         [](ListItems& l) { l.Delete(0); }}) {
        SetUp();
        history->remove(called(items, "b")); // holds a detached item
        tick("a");
        history->undo(); // a step to redo
        drop(items);
        EXPECT_FALSE(history->canUndo());
        EXPECT_FALSE(history->canRedo());
        EXPECT_TRUE(history->isClean());
    }
}

// The renames from the marked version to the list as it stands: made since,
// undone since (the other way round), and those of steps a new command
// dropped after they were undone past the mark.
QStringList renames(const ItemHistory& history)
{
    QStringList out;
    for (const ItemHistory::Rename& r : history.renamesSinceBase())
        out << r.from + QStringLiteral(">") + r.to;
    return out;
}

TEST_F(History, RenamesSinceTheBaseLeadFromItToTheList)
{
    rename("a", "x");
    history->markBase(); // saved as x
    EXPECT_EQ(renames(*history), QStringList{});
    rename("c", "y");
    tick("y");
    rename("y", "z");
    EXPECT_EQ(renames(*history), (QStringList{"c>y", "y>z"}));
    history->undo();
    history->undo();
    history->undo();
    EXPECT_EQ(renames(*history), QStringList{}) << "back at the base";
    history->undo(); // past it: x is a again
    EXPECT_EQ(renames(*history), QStringList{"x>a"});
    tick("b"); // drops every step after the undone rename
    EXPECT_FALSE(history->canRedo());
    EXPECT_EQ(renames(*history), QStringList{"x>a"});
    rename("a", "w");
    EXPECT_EQ(renames(*history), (QStringList{"x>a", "a>w"}));
    history->markBase();
    EXPECT_EQ(renames(*history), QStringList{});
    items.Clear();
    EXPECT_EQ(renames(*history), QStringList{});
}

// A merge is one step: items that stay are the same items, and the steps
// before it still apply to them after it is undone and redone. Without a
// place to put them, items come back at the end: the order is the
// document's, so the list is compared sorted.
TEST_F(History, AMergeIsOneStepThatKeepsTheItemsItLeaves)
{
    const auto shownSorted = [](const ListItems& list) {
        QStringList out = shown(list);
        std::sort(out.begin(), out.end(), [](const QString& x, const QString& y) {
            return x.mid(x.startsWith(QLatin1String("[x] ")) ? 4 : 0)
                 < y.mid(y.startsWith(QLatin1String("[x] ")) ? 4 : 0);
        });
        return out;
    };
    ListItem* a = called(items, "a");
    tick("a");
    auto state = history->merge({called(items, "c")}, {called(items, "b")}, {{"e", true}, {"f", false}});
    EXPECT_EQ(history->undoText(), "Merge");
    EXPECT_EQ(shownSorted(items), (QStringList{"[x] a", "b", "[x] d", "[x] e", "f"}));
    ASSERT_TRUE(state->applied);
    ASSERT_EQ(state->changed.size(), 3u);
    EXPECT_EQ(state->changed[0]->Caption(), "e");
    EXPECT_EQ(state->changed[2]->Caption(), "b");
    EXPECT_EQ(called(items, "a"), a);

    history->undo();
    EXPECT_FALSE(state->applied);
    EXPECT_TRUE(state->changed.empty());
    EXPECT_EQ(shownSorted(items), (QStringList{"[x] a", "[x] b", "c", "[x] d"}));
    history->undo(); // the tick before the merge finds its item
    EXPECT_EQ(shownSorted(items), (QStringList{"a", "[x] b", "c", "[x] d"}));
    history->redo();
    history->redo();
    EXPECT_TRUE(state->applied);
    EXPECT_EQ(shownSorted(items), (QStringList{"[x] a", "b", "[x] d", "[x] e", "f"}));
    history->undo();
    tick("d"); // drops the undone merge, and the items it had brought
    EXPECT_FALSE(state->applied);
    EXPECT_EQ(shownSorted(items), (QStringList{"[x] a", "[x] b", "c", "d"}));
}

} // namespace
