// The shown order kept without sorting: after every command the list must
// be in exactly the order a full re-sort gives (caption sort, then check
// mark sort, both stable), equal captions included.
#include "checklist/ItemHistory.h"
#include "checklist/ListItems.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

using Order = std::vector<ListItem*>;

// Gives the items themselves, not their captions, so comparing two orders with == compares
// pointers. Two items with the same caption and mark still count as different, which is how a swap
// among equals is noticed.
Order orderOf(const ListItems& items)
{
    Order order;
    for (int i = 0; i < items.Count(); ++i)
        order.push_back(items.Item(i));
    return order;
}

// What the window's full re-sort does: a presort by caption, then a sort in
// the mode's comparison, each stable.
Order fullResort(Order order, SortMode mode)
{
    // Builds the less-than that std::stable_sort wants from the three-way result of compareItems:
    // below zero means a goes before b, and zero leaves the pair as it stood.
    const auto by = [](SortMode m, bool presorting) {
        return [m, presorting](const ListItem* a, const ListItem* b) {
            return compareItems(m, presorting, a->Text(), a->Checked(), b->Text(), b->Checked()) < 0;
        };
    };
    // The caption pass has to come first: the second pass is stable, so it keeps that caption
    // order wherever the mode calls two items equal. With checked items first, x +X a +b becomes a
    // +b x +X after the first pass and +b +X a x after the second.
    std::stable_sort(order.begin(), order.end(), by(mode, true));
    std::stable_sort(order.begin(), order.end(), by(mode, false));
    return order;
}

// Writes an order in the same "+name" notation that fill() reads, so it can be compared with a
// hand-written list and printed on failure. It cannot tell two items of equal caption and mark
// apart, so the tests compare the pointers as well.
QStringList captionsOf(const Order& order)
{
    QStringList captions;
    for (const ListItem* item : order)
        captions << (item->Checked() ? QStringLiteral("+") : QString()) + item->Caption();
    return captions;
}

struct Fixture {
    ListItems items;
    SortMode mode = SortMode::Alphabetical;
    explicit Fixture(bool keys = true)
    {
        if (keys)
            items.CaptionKey = [](QAnyStringView caption, int word) {
                const SortKey key = captionSortKey(caption, word);
                return ListSortKey{key.bits, key.exact};
            };
    }
    // "+name" is a checked item.
    void fill(const QStringList& captions, SortMode m)
    {
        for (const QString& c : captions) {
            ListItem* item = items.Add();
            item->setCaption(c.startsWith(u'+') ? c.mid(1) : c);
            item->setChecked(c.startsWith(u'+'));
        }
        mode = m;
        resortInFull();
    }
    // As the window sorts: by caption, then in the mode's comparison, each
    // with the stamp that names it; or else with a comparison that only
    // gives the order, which tells the list nothing of equal captions.
    bool stamped = true;
    void resortInFull()
    {
        const Order sorted = fullResort(orderOf(items), mode);
        BulkUpdate update(&items);
        if (stamped) {
            bool presorting = true;
            items.OnCompare = [&](const ListItem* a, const ListItem* b) {
                return compareItems(mode, presorting, a->Text(), a->Checked(), b->Text(), b->Checked());
            };
            items.OnSortKey = [&](const ListItem* item, int word) {
                const SortKey key = sortKey(mode, presorting, item->Text(), item->Checked(), word);
                return ListSortKey{key.bits, key.exact};
            };
            items.OnSortStamp = [&] { return presorting ? int(SortMode::Alphabetical) : int(mode); };
            while (items.Sort()) {
            }
            presorting = false;
            while (items.Sort()) {
            }
            items.OnCompare = nullptr;
            items.OnSortKey = nullptr;
            items.OnSortStamp = nullptr;
        } else {
            items.Sort([&sorted](const ListItem* a, const ListItem* b) {
                return int(std::find(sorted.begin(), sorted.end(), a) - std::find(sorted.begin(), sorted.end(), b));
            });
        }
        items.Ordered(mode);
        update.end();
        items.checkInvariant();
        ASSERT_TRUE(orderOf(items) == sorted) << "the full sort";
    }
    ListItem* find(const QString& caption)
    {
        for (ListItem* item : orderOf(items))
            if (item->Caption() == caption)
                return item;
        return nullptr;
    }
    // Reorders after a command and checks it against the full re-sort of
    // the list as the command left it.
    void expectResortOf(const char* command)
    {
        items.checkInvariant();
        Order checked;
        for (ListItem* item : orderOf(items))
            if (item->Checked())
                checked.push_back(item);
        ASSERT_TRUE(items.CheckedItems() == checked) << command << ": checked items";
        const Order expected = fullResort(orderOf(items), mode);
        ASSERT_TRUE(items.Reorder(mode)) << command;
        items.checkInvariant();
        const Order got = orderOf(items);
        ASSERT_EQ(captionsOf(got), captionsOf(expected)) << command;
        ASSERT_TRUE(got == expected) << command << ": equal captions in another order";
        for (int i = 0; i < items.Count(); ++i)
            ASSERT_EQ(items.Item(i)->Index(), i) << command;
    }
};

// Every pass over the list goes in parts of three items while this lives.
struct ShortParts {
    std::size_t was = ItemOrder::partLength();
    ShortParts() { ItemOrder::setPartLength(3); }
    ~ShortParts() { ItemOrder::setPartLength(was); }
    ShortParts(const ShortParts&) = delete;
    ShortParts& operator=(const ShortParts&) = delete;
};

// One row of the table. The order within the starting list matters, since equal captions keep it
// through the first sort. The command only makes the change; the test body does the reordering.
struct Case {
    const char* name;
    QStringList list; // "+" marks a checked item
    SortMode mode;
    std::function<void(Fixture&)> command;
    QStringList expected;
};

const SortMode A = SortMode::Alphabetical, C = SortMode::CheckedFirst, U = SortMode::UncheckedFirst;

class ItemOrderTable : public ::testing::TestWithParam<Case> {};

TEST_P(ItemOrderTable, MatchesFullResort)
{
    const Case& c = GetParam();
    Fixture f;
    f.fill(c.list, c.mode);
    c.command(f);
    f.items.checkInvariant();
    const Order expected = fullResort(orderOf(f.items), f.mode);
    ASSERT_TRUE(f.items.Reorder(f.mode));
    f.items.checkInvariant();
    EXPECT_EQ(captionsOf(orderOf(f.items)), c.expected);
    EXPECT_EQ(captionsOf(orderOf(f.items)), captionsOf(expected));
    EXPECT_TRUE(orderOf(f.items) == expected);
}

// Like the other command makers, this captures its arguments by value: the row is built when the
// table is set up, and the command runs later inside the test.
auto insert(const QString& caption)
{
    return [caption](Fixture& f) { f.items.Add()->setCaption(caption); };
}
auto rename(const QString& from, const QString& to)
{
    // The item is looked up when the command runs, by exact case: renaming "b" in a B b c takes
    // the third item, not the second.
    return [from, to](Fixture& f) { f.find(from)->setCaption(to); };
}
auto tick(const QString& caption, bool on)
{
    // Only the mark changes here. The item stays where it is until Reorder(), and that old place
    // decides where it lands among equal captions.
    return [caption, on](Fixture& f) { f.find(caption)->setChecked(on); };
}
auto remove(const QString& caption)
{
    return [caption](Fixture& f) { f.items.Delete(f.find(caption)->Index()); };
}
auto switchTo(SortMode m)
{
    // Touches only the fixture's mode; the list learns of the change when Reorder() is called with
    // it.
    return [m](Fixture& f) { f.mode = m; };
}
auto uncheckAll()
{
    return [](Fixture& f) { f.items.UncheckAll(); };
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ItemOrderTable,
    ::testing::Values(
        Case{"InsertGoesAfterEqualCaptions", {"apple", "New item", "pear"}, A, insert("NEW ITEM"),
             {"apple", "New item", "NEW ITEM", "pear"}},
        Case{"InsertIntoUncheckedGroup", {"+b", "a", "c"}, C, insert("b"), {"+b", "a", "b", "c"}},
        Case{"InsertUncheckedFirst", {"+a", "b", "d"}, U, insert("c"), {"b", "c", "d", "+a"}},
        Case{"PrefixGoesFirst", {"abc", "abd"}, A, insert("ab"), {"ab", "abc", "abd"}},
        Case{"NonAsciiAfterZ", {"zeta", "Äpfel", "alpha"}, A, insert("élan"), {"alpha", "zeta", "Äpfel", "élan"}},
        Case{"RenameKeepsPlaceAmongEqual", {"a", "B", "b", "c"}, A, rename("b", "B"), {"a", "B", "B", "c"}},
        Case{"RenameBeforeEqualStaysBefore", {"a", "m", "x", "X"}, A, rename("m", "x"), {"a", "x", "x", "X"}},
        Case{"RenameAfterEqualStaysAfter", {"a", "x", "X", "z"}, A, rename("z", "x"), {"a", "x", "X", "x"}},
        Case{"RenameInCheckedGroup", {"+a", "+m", "b", "n"}, C, rename("a", "z"), {"+m", "+z", "b", "n"}},
        Case{"TickMovesAcrossGroups", {"+b", "a", "c"}, C, tick("c", true), {"+b", "+c", "a"}},
        Case{"TickLandsAmongEqualByPlace", {"+x", "X", "y"}, C, tick("X", true), {"+x", "+X", "y"}},
        Case{"UntickGoesBeforeEqualBelow", {"+X", "x"}, C, tick("X", false), {"X", "x"}},
        Case{"TickInAlphabeticalStays", {"a", "b"}, A, tick("b", true), {"a", "+b"}},
        Case{"DeleteKeepsOrder", {"+a", "b", "c"}, U, remove("b"), {"c", "+a"}},
        Case{"AlphaToCheckedIsPartition", {"a", "+B", "c", "+d"}, A, switchTo(C), {"+B", "+d", "a", "c"}},
        Case{"CheckedToUncheckedSwapsGroups", {"a", "+B", "c", "+d"}, C, switchTo(U), {"a", "c", "+B", "+d"}},
        Case{"CheckedToAlphaMergesTiesCheckedFirst", {"x", "+X", "a", "+b"}, C, switchTo(A), {"a", "+b", "+X", "x"}},
        Case{"UncheckedToAlphaMergesTiesUncheckedFirst", {"x", "+X", "a"}, U, switchTo(A), {"a", "x", "+X"}},
        // Equal captions follow the groups through each change of mode.
        Case{"SwappedGroupsThenAlphaKeepEqualCaptionsInTheirNewOrder", {"x", "+X", "+x", "a"}, U,
             [](Fixture& f) {
                 f.mode = C;
                 f.expectResortOf("to checked first");
                 f.mode = A;
             },
             {"a", "+X", "+x", "x"}},
        Case{"TickedTwinThenAlpha", {"+x", "X", "x"}, U,
             [](Fixture& f) {
                 f.find("X")->setChecked(true);
                 f.expectResortOf("tick");
                 f.mode = A;
             },
             {"x", "+X", "+x"}},
        Case{"UncheckAllMergesTiesCheckedFirst", {"x", "+X", "a", "+b"}, C, uncheckAll(), {"a", "b", "X", "x"}},
        Case{"UncheckAllUncheckedFirst", {"x", "+X", "a", "+b"}, U, uncheckAll(), {"a", "b", "x", "X"}},
        Case{"UncheckAllThenSwitch", {"x", "+X", "a", "+b"}, U,
             [](Fixture& f) {
                 f.items.UncheckAll();
                 f.mode = C;
             },
             {"a", "b", "x", "X"}},
        // Ticks from the keyboard wait for the next re-sort; Uncheck All may come first.
        Case{"UncheckAllWithTickPending", {"x", "+X", "a", "+b", "X"}, C,
             [](Fixture& f) {
                 f.find("a")->setChecked(true);
                 f.items.UncheckAll();
             },
             {"a", "b", "X", "x", "X"}},
        Case{"UncheckAllWithUntickAndRenamePending", {"+x", "X", "+a", "+y"}, U,
             [](Fixture& f) {
                 f.find("y")->setChecked(false);
                 f.find("a")->setCaption(QStringLiteral("x"));
                 f.items.UncheckAll();
             },
             {"X", "x", "x", "y"}},
        Case{"TickAfterUncheckAll", {"x", "+X", "a", "+b"}, C,
             [](Fixture& f) {
                 f.items.UncheckAll();
                 f.find("x")->setChecked(true);
             },
             {"+x", "a", "b", "X"}},
        Case{"SeveralTicksThenInsert", {"a", "b", "c", "d"}, C,
             [](Fixture& f) {
                 f.find("d")->setChecked(true);
                 f.find("b")->setChecked(true);
                 f.items.Add()->setCaption(QStringLiteral("B"));
             },
             {"+b", "+d", "a", "B", "c"}}),
    [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// Random lists and commands, with captions that tie in many ways.
void randomCommands()
{
    const QStringList pool{QStringLiteral("a"),
                           QStringLiteral("A"),
                           QStringLiteral("ab"),
                           QStringLiteral("AB"),
                           QStringLiteral("aB"),
                           QStringLiteral("b"),
                           QStringLiteral(""),
                           QStringLiteral("é"),
                           QStringLiteral("É"),
                           QStringLiteral("ß"),
                           QStringLiteral("z"),
                           QStringLiteral("Z9"),
                           QStringLiteral("_"),
                           QStringLiteral("ä1"),
                           QStringLiteral("😀"),
                           QStringLiteral("abcdefghijklmnopq"),
                           QStringLiteral("ABCDEFGHIJKLMNOPQ"),
                           QStringLiteral("abcdefghijklmnopr")};
    std::mt19937 rng(24);
    const auto any = [&](const QStringList& from) { return from[int(rng() % std::size_t(from.size()))]; };
    for (bool keys : {true, false}) {
        for (int round = 0; round < 40; ++round) {
            Fixture f(keys);
            f.stamped = round % 4 != 3;
            QStringList start;
            const int n = int(rng() % 60);
            for (int i = 0; i < n; ++i)
                start << (rng() % 3 == 0 ? QStringLiteral("+") : QString()) + any(pool);
            f.fill(start, SortMode(rng() % 3));
            for (int step = 0; step < 60; ++step) {
                const int count = f.items.Count();
                const auto pick = [&] { return f.items.Item(int(rng() % std::size_t(count))); };
                switch (rng() % 6) {
                case 0:
                    f.items.Add()->setCaption(any(pool));
                    f.expectResortOf("insert");
                    break;
                case 1:
                    if (count > 0) {
                        pick()->setCaption(any(pool));
                        f.expectResortOf("rename");
                    }
                    break;
                case 2:
                    if (count > 0) {
                        f.items.Delete(int(rng() % std::size_t(count)));
                        f.expectResortOf("delete");
                    }
                    break;
                case 3:
                    // Ticks from the keyboard pile up until the next re-sort.
                    for (int t = int(rng() % 3) + 1; t > 0 && count > 0; --t) {
                        ListItem* item = pick();
                        item->setChecked(!item->Checked());
                    }
                    f.expectResortOf("tick");
                    break;
                case 4:
                    // A tick or a rename not yet in place, now and then
                    // one after too.
                    if (count > 0 && rng() % 2 == 0) {
                        ListItem* item = pick();
                        if (rng() % 2 == 0)
                            item->setChecked(!item->Checked());
                        else
                            item->setCaption(any(pool));
                    }
                    f.items.UncheckAll();
                    if (count > 0 && rng() % 3 == 0)
                        pick()->setChecked(true);
                    f.expectResortOf("uncheck all");
                    break;
                case 5:
                    f.mode = SortMode(rng() % 3);
                    f.expectResortOf("mode switch");
                    break;
                }
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

TEST(ItemOrder, RandomCommandsMatchFullResort) { randomCommands(); }

// The same, with every pass over the list split in parts of a few items,
// as those of a long list are.
TEST(ItemOrder, RandomCommandsInPartsMatchFullResort)
{
    const ShortParts parts;
    randomCommands();
}

// Steps undone and redone put items back into a kept order: after each, the
// refresh gives the order of a full re-sort, whether the history puts an
// item back at its place or at the end.
void undoAndRedo()
{
    const QStringList pool{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ab"), QStringLiteral("b"),
                           QStringLiteral(""),  QStringLiteral("é"), QStringLiteral("É"),  QStringLiteral("z")};
    std::mt19937 rng(23);
    const auto any = [&](const QStringList& from) { return from[int(rng() % std::size_t(from.size()))]; };
    for (bool placed : {true, false}) {
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE(round);
            Fixture f;
            // Now and then the full sort is one that tells the list nothing,
            // with changes not in place yet.
            f.stamped = round % 4 != 3;
            ItemHistory history(&f.items);
            if (placed)
                history.PlaceOf = [&f](QAnyStringView caption, bool checked) {
                    int at = 0;
                    while (at < f.items.Count()) {
                        const ListItem* item = f.items.Item(at);
                        int c = compareItems(f.mode, false, item->Text(), item->Checked(), caption, checked);
                        if (c == 0)
                            c = compareItems(f.mode, true, item->Text(), item->Checked(), caption, checked);
                        if (c > 0)
                            break;
                        ++at;
                    }
                    return at;
                };
            QStringList start;
            for (int i = int(rng() % 20); i > 0; --i)
                start << (rng() % 3 == 0 ? QStringLiteral("+") : QString()) + any(pool);
            f.fill(start, SortMode(rng() % 3));
            for (int step = 0; step < 60; ++step) {
                const int count = f.items.Count();
                const auto pick = [&] { return f.items.Item(int(rng() % std::size_t(count))); };
                const char* command = "";
                switch (rng() % 8) {
                case 0:
                    command = "insert";
                    history.insert(any(pool));
                    history.endNaming();
                    break;
                case 1:
                    if (count > 0) {
                        command = "rename";
                        ListItem* item = pick();
                        const QString caption = any(pool);
                        history.renaming(item, caption);
                        item->setCaption(caption);
                    }
                    break;
                case 2:
                    if (count > 0) {
                        command = "delete";
                        history.remove(pick());
                    }
                    break;
                case 3:
                    if (count > 0) {
                        command = "tick";
                        ListItem* item = pick();
                        item->setChecked(!item->Checked());
                        history.ticked(item);
                    }
                    break;
                case 4:
                    command = "uncheck all";
                    history.uncheckAll();
                    break;
                case 5:
                case 6:
                    command = "undo";
                    history.undo();
                    break;
                case 7:
                    command = "redo";
                    history.redo();
                    break;
                }
                f.items.checkInvariant();
                if (rng() % 5 == 0)
                    f.mode = SortMode(rng() % 3);
                const Order expected = fullResort(orderOf(f.items), f.mode);
                if (!f.items.Reorder(f.mode))
                    f.resortInFull();
                f.items.checkInvariant();
                const Order got = orderOf(f.items);
                ASSERT_EQ(captionsOf(got), captionsOf(expected)) << command;
                ASSERT_TRUE(got == expected) << command << ": equal captions in another order";
                for (int i = 0; i < f.items.Count(); ++i)
                    ASSERT_EQ(f.items.Item(i)->Index(), i) << command;
            }
        }
    }
}

TEST(ItemOrder, UndoAndRedoMatchFullResort) { undoAndRedo(); }

// The same, with every pass over the list split in parts of a few items,
// as those of a long list are.
TEST(ItemOrder, UndoAndRedoInPartsMatchFullResort)
{
    const ShortParts parts;
    undoAndRedo();
}

// Uncheck All undone sets the marks again on an alphabetical list: the
// refresh regroups it instead of sorting, and redone it merges again.
TEST(ItemOrder, UncheckAllUndoneAndRedoneKeepsTheOrder)
{
    for (SortMode mode : {SortMode::CheckedFirst, SortMode::UncheckedFirst}) {
        Fixture f;
        ItemHistory history(&f.items);
        // More marks than changes the list keeps track of one by one.
        QStringList list{QStringLiteral("x"),  QStringLiteral("+X"), QStringLiteral("a"),
                         QStringLiteral("+b"), QStringLiteral("+A"), QStringLiteral("c")};
        for (int i = 0; i < 300; ++i)
            list << (i % 3 == 0 ? QStringLiteral("+") : QString()) + QStringLiteral("item %1").arg(i * 7 % 300);
        f.fill(list, mode);
        const int checked = f.items.CheckedCount();
        history.uncheckAll();
        f.expectResortOf("uncheck all");
        history.undo();
        f.expectResortOf("undo");
        EXPECT_EQ(f.items.CheckedCount(), checked);
        history.redo();
        f.expectResortOf("redo");
        if (HasFatalFailure())
            return;
    }
}

// The window's comparison stays set, so every bulk update ends in a sort
// in the mode's comparison. Marks set again in one (Uncheck All undone)
// regroup the known order instead: the same order, still known after.
TEST(ItemOrder, MarksSetInABulkUpdateRegroupTheKnownOrder)
{
    for (SortMode mode : {SortMode::CheckedFirst, SortMode::UncheckedFirst}) {
        Fixture f;
        ItemHistory history(&f.items);
        f.fill({QStringLiteral("x"), QStringLiteral("+X"), QStringLiteral("a"), QStringLiteral("+b"),
                QStringLiteral("+x")},
               mode);
        f.items.OnCompare = [mode](const ListItem* a, const ListItem* b) {
            return compareItems(mode, false, a->Text(), a->Checked(), b->Text(), b->Checked());
        };
        f.items.OnSortStamp = [mode] { return int(mode); };
        history.uncheckAll();
        f.expectResortOf("uncheck all");
        history.undo();
        f.items.checkInvariant();
        const Order expected = fullResort(orderOf(f.items), mode);
        EXPECT_TRUE(orderOf(f.items) == expected) << captionsOf(orderOf(f.items)).join(u' ').toStdString();
        // Known: nothing is left to sort in full.
        EXPECT_TRUE(f.items.Reorder(mode));
        f.items.checkInvariant();
        EXPECT_TRUE(orderOf(f.items) == expected);
    }
}

// Every item checked, a group order is one group: the caption order it
// keeps beside it holds every item, each knowing its row there, so that an
// item leaving it or put back in it is not left twice in it.
TEST(ItemOrder, EveryItemCheckedThenGroupsKeepsEachItemOnce)
{
    for (SortMode mode : {SortMode::CheckedFirst, SortMode::UncheckedFirst}) {
        Fixture f;
        f.fill({QStringLiteral("+c"), QStringLiteral("+a"), QStringLiteral("+b"), QStringLiteral("+d")},
               SortMode::Alphabetical);
        f.mode = mode;
        f.expectResortOf("to a group order");
        f.items.Delete(f.find(QStringLiteral("d"))->Index());
        f.expectResortOf("delete");
        f.find(QStringLiteral("a"))->setChecked(false);
        f.expectResortOf("untick");
        f.mode = SortMode::Alphabetical;
        f.expectResortOf("back to alphabetical");
        EXPECT_EQ(captionsOf(orderOf(f.items)), (QStringList{"a", "+b", "+c"}));
    }
}

// A full sort that names no order tells the list nothing of equal
// captions: items renamed before it are not known to have equals after,
// whether the sort moved them or not.
TEST(ItemOrder, RenamesBeforeAnUnstampedSortLeaveTiesUnknown)
{
    for (const bool moves : {true, false}) {
        for (SortMode mode : {SortMode::Alphabetical, SortMode::CheckedFirst, SortMode::UncheckedFirst}) {
            Fixture f;
            // A checked item renamed to equal an unchecked one before it:
            // "A" moves next to "a", "B" stays next to "b".
            f.fill({QStringLiteral("a"), QStringLiteral("b"), moves ? QStringLiteral("c") : QStringLiteral("+c"),
                    moves ? QStringLiteral("+d") : QStringLiteral("d")},
                   mode);
            f.stamped = false;
            f.find(moves ? QStringLiteral("d") : QStringLiteral("c"))
                ->setCaption(moves ? QStringLiteral("A") : QStringLiteral("B"));
            f.resortInFull();
            f.mode = SortMode::CheckedFirst;
            f.expectResortOf("to checked first");
            f.mode = SortMode::Alphabetical;
            f.expectResortOf("to alphabetical");
            if (HasFatalFailure())
                return;
        }
    }
}

// A bulk update closed in a group order sorts by the groups alone: an item
// renamed within its group is left where it stands, to be put in its place
// later, and the caption order kept beside the groups stays, ties and all.
TEST(ItemOrder, ASortByGroupsKeepsTheCaptionOrderBesideThem)
{
    for (SortMode mode : {C, U}) {
        Fixture f;
        f.fill({QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("+b"), QStringLiteral("+B"),
                QStringLiteral("c")},
               mode);
        f.items.OnCompare = [mode](const ListItem* a, const ListItem* b) {
            return compareItems(mode, false, a->Text(), a->Checked(), b->Text(), b->Checked());
        };
        f.items.OnSortStamp = [mode] { return int(mode); };
        BulkUpdate update(&f.items);
        f.find(QStringLiteral("c"))->setCaption(QStringLiteral("a"));
        update.end();
        f.items.OnCompare = nullptr;
        f.items.OnSortStamp = nullptr;
        f.expectResortOf("a rename within its group");
        f.mode = A;
        f.expectResortOf("to alphabetical");
        if (HasFatalFailure())
            return;
    }
}

// Where the order cannot be kept, nothing changes and the caller sorts.
TEST(ItemOrder, UnknownOrderIsLeftToTheFullSort)
{
    Fixture f;
    f.fill({QStringLiteral("b"), QStringLiteral("+a")}, SortMode::CheckedFirst);
    // Any other sort: z to a.
    ASSERT_TRUE(
        f.items.Sort([](const ListItem* a, const ListItem* b) { return compareCaptions(b->Text(), a->Text()); }));
    f.items.checkInvariant();
    EXPECT_FALSE(f.items.Reorder(SortMode::CheckedFirst));
    f.items.checkInvariant();
}

// A tick not yet in place, of an item whose caption an item of the other
// group has, then alphabetical order: the two end up by where they stand
// now, the ticked one last, not by the groups they are in.
TEST(ItemOrder, PendingTickJoinsItsEqualsByRow)
{
    for (const bool keep : {true, false}) {
        Fixture g;
        // Sorted with a comparison that tells nothing of equal captions,
        // the groups keep no caption order beside them.
        g.stamped = keep;
        g.fill({QStringLiteral("+b"), QStringLiteral("b"), QStringLiteral("a")}, SortMode::CheckedFirst);
        ASSERT_EQ(g.items.Item(2)->Caption(), QStringLiteral("b"));
        ListItem* ticked = g.items.Item(2);
        ticked->setChecked(true);
        g.mode = SortMode::Alphabetical;
        g.expectResortOf("tick, then alphabetical order");
        EXPECT_EQ(g.items.Item(g.items.Count() - 1), ticked);
    }
}

// Ticks and renames not yet in place in a group order, then perhaps Uncheck
// All, then a change of mode: the order is kept, and is that of a full sort
// of the list as it stood, equal captions included.
void changesPendingThenAModeSwitch()
{
    std::mt19937 rng(36);
    int joined = 0; // rounds where a changed item's equals stood in both groups, joined
    for (int round = 0; round < 300; ++round) {
        Fixture f;
        // Few captions now and then, so that some changed item has an equal.
        const int captions = round % 3 == 0 ? 6 : 1000;
        const auto caption = [&] { return QStringLiteral("c%1").arg(rng() % std::size_t(captions)); };
        QStringList start;
        const int n = 2 + int(rng() % 40);
        for (int i = 0; i < n; ++i)
            start << (rng() % 3 == 0 ? QStringLiteral("+") : QString()) + caption();
        f.fill(start, rng() % 2 == 0 ? C : U);
        std::vector<ListItem*> changed;
        for (int t = int(rng() % 3) + 1; t > 0; --t) {
            ListItem* item = f.items.Item(int(rng() % std::size_t(f.items.Count())));
            if (rng() % 3 == 0)
                item->setCaption(caption());
            else
                item->setChecked(!item->Checked());
            changed.push_back(item);
        }
        bool equals = false;
        for (const ListItem* item : changed)
            for (int i = 0; i < f.items.Count(); ++i)
                equals |= f.items.Item(i) != item && f.items.Item(i)->Caption() == item->Caption();
        const SortMode from = f.mode;
        const bool uncheckAll = rng() % 4 == 0;
        if (uncheckAll)
            f.items.UncheckAll();
        f.mode = SortMode(rng() % 3);
        const int checked = int(f.items.CheckedItems().size());
        joined += equals && !uncheckAll && f.mode == A && checked > 0 && checked < f.items.Count() ? 1 : 0;
        // Whatever changed, the order is kept: never left to a full sort.
        const Order expected = fullResort(orderOf(f.items), f.mode);
        ASSERT_TRUE(f.items.Reorder(f.mode)) << "round " << round << ": the order is lost, from mode " << int(from);
        f.items.checkInvariant();
        ASSERT_EQ(captionsOf(orderOf(f.items)), captionsOf(expected)) << "round " << round;
        ASSERT_TRUE(orderOf(f.items) == expected) << "round " << round << ": equal captions in another order";
        for (int i = 0; i < f.items.Count(); ++i)
            ASSERT_EQ(f.items.Item(i)->Index(), i) << "round " << round;
    }
    EXPECT_GT(joined, 0) << "no round joined the groups with a changed item that has an equal caption";
}

TEST(ItemOrder, ChangesPendingInAGroupOrderThenAModeSwitch) { changesPendingThenAModeSwitch(); }

// The same, with every pass over the list split in parts of a few items,
// as those of a long list are.
TEST(ItemOrder, ChangesPendingInAGroupOrderThenAModeSwitchInParts)
{
    const ShortParts parts;
    changesPendingThenAModeSwitch();
}

} // namespace

namespace {

// A list as a document holds it: its comparison set for good, a bulk update
// that fills it closed with a sort in the mode's comparison, then put in
// order as the window does (what is kept, or else the two full sorts).
struct Document {
    ListItems items;
    SortMode mode;
    bool presorting = false;
    explicit Document(SortMode m) : mode(m)
    {
        items.CaptionKey = [](QAnyStringView caption, int word) {
            const SortKey key = captionSortKey(caption, word);
            return ListSortKey{key.bits, key.exact};
        };
        items.OnCompare = [this](const ListItem* a, const ListItem* b) {
            return compareItems(mode, presorting, a->Text(), a->Checked(), b->Text(), b->Checked());
        };
        items.OnSortKey = [this](const ListItem* item, int word) {
            const SortKey key = sortKey(mode, presorting, item->Text(), item->Checked(), word);
            return ListSortKey{key.bits, key.exact};
        };
        items.OnSortStamp = [this] { return presorting ? int(SortMode::Alphabetical) : int(mode); };
    }
    // Returns whether the order was known once the fill closed, before
    // anything was put in order.
    bool open(const QStringList& captions)
    {
        {
            BulkUpdate update(&items);
            items.Clear();
            for (const QString& c : captions) {
                ListItem* item = items.Add();
                item->setCaption(c.startsWith(u'+') ? c.mid(1) : c);
                item->setChecked(c.startsWith(u'+'));
            }
        }
        items.checkInvariant();
        BulkUpdate probe(&items);
        const bool known = items.Reorder(mode);
        probe.end();
        putInOrder();
        return known;
    }
    void putInOrder()
    {
        BulkUpdate update(&items);
        if (!items.Reorder(mode)) {
            presorting = true;
            while (items.Sort()) {
            }
            presorting = false;
            while (items.Sort()) {
            }
            items.Ordered(mode);
        }
        update.end();
        items.checkInvariant();
    }
};

} // namespace

// A list opened in the order it was saved in is found to be in its mode's
// order without a sort, and is then kept exactly as after a full sort: the
// same order after every later change of mode and tick, equal captions and
// captions equal but for letter case included, the caption order a group
// order keeps beside it included (going back to alphabetical order).
TEST(ItemOrder, ListOpenedInItsSavedOrderIsKeptAsAfterAFullSort)
{
    const QStringList lists[] = {
        {"x", "+X", "a", "+x", "b", "+B", "X", "+a", "c", "+b", "B", "+x"},
        {"+m", "+M", "+m", "+a"},          // every item checked
        {"q", "Q", "q", "a", "A"},         // none checked
        {"+b", "a", "+a", "A", "+A", "c"}, // ties spanning both groups
        {"k", "+K"},
    };
    const SortMode modes[] = {A, U, C};
    std::mt19937 rng(7);
    for (const QStringList& list : lists) {
        for (const SortMode mode : modes) {
            // The order a full sort gives, as it would be saved.
            Document sorted(mode);
            QStringList shuffled = list;
            std::shuffle(shuffled.begin(), shuffled.end(), rng);
            sorted.open(shuffled);
            const QStringList saved = captionsOf(orderOf(sorted.items));
            Document opened(mode);
            EXPECT_TRUE(opened.open(saved)) << saved.join(u' ').toStdString();
            ASSERT_EQ(captionsOf(orderOf(opened.items)), saved);
            // Each later step, on both lists, against a full re-sort.
            for (int step = 0; step < 8; ++step) {
                const SortMode next = modes[rng() % 3];
                const int tick = step % 3 == 2 ? int(rng() % std::size_t(list.size())) : -1;
                for (Document* d : {&sorted, &opened}) {
                    if (tick >= 0) {
                        ListItem* item = d->items.Item(tick);
                        item->setChecked(!item->Checked());
                    }
                    d->mode = next;
                    const Order expected = fullResort(orderOf(d->items), next);
                    d->putInOrder();
                    ASSERT_TRUE(orderOf(d->items) == expected) << saved.join(u' ').toStdString();
                }
                ASSERT_EQ(captionsOf(orderOf(opened.items)), captionsOf(orderOf(sorted.items)))
                    << saved.join(u' ').toStdString() << " step " << step;
            }
        }
    }
}

// The same list in another order is sorted as before.
TEST(ItemOrder, ListOpenedOutOfOrderIsSorted)
{
    for (const SortMode mode : {A, U, C}) {
        Document d(mode);
        EXPECT_FALSE(d.open({"b", "+a", "a", "+c", "A"}));
        EXPECT_TRUE(orderOf(d.items) == fullResort(orderOf(d.items), mode));
    }
}
