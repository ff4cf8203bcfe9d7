// The merge of two versions of a checklist: every pair of one-side changes
// against each other, equal captions and letter case, lists without a base,
// the order of the result, and random edits on both sides checked against
// the same edits followed item by item.
#include "ParamName.h"
#include "document/ChecklistMerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>

namespace {

using Lines = std::vector<DocumentLine>;

// "+Bread|-Apple": Bread checked, Apple not; "" is the empty list.
Lines lines(const char* text)
{
    Lines items;
    const QString all = QString::fromUtf8(text);
    // Splitting an empty string would still give one empty part, so without this return "" would
    // read as one item with an empty caption. That item is written "-" or "+" instead.
    if (all.isEmpty())
        return items;
    // The first character of a part is its mark and the rest its caption, so only '+' means
    // checked, and a caption in these tests can't hold a '|'.
    for (const QString& part : all.split(u'|'))
        items.push_back(DocumentLine{part.mid(1), part.startsWith(u'+')});
    return items;
}

// The reverse of lines(): "+Bread|-Apple" read and written again gives the same text, so results
// can be compared with the literals of the tables. Each item writes at least its mark, so s is
// empty only before the first one, even when that item's caption is empty.
std::string describe(const Lines& items)
{
    std::string s;
    for (const DocumentLine& item : items)
        s += (s.empty() ? "" : "|") + std::string(item.checked ? "+" : "-") + item.caption.toStdString();
    return s;
}

// As a multiset: the order aside.
std::string multiset(Lines items)
{
    // Equal captions stand unchecked first, so "+Milk|-Milk" comes out as "-Milk|+Milk". A literal
    // compared directly with this text must be in that order; otherwise pass it through lines()
    // and multiset() as well. Items this comparison finds equal are identical, so an unstable sort
    // is enough.
    std::sort(items.begin(), items.end(), [](const DocumentLine& a, const DocumentLine& b) {
        return a.caption != b.caption ? a.caption < b.caption : a.checked < b.checked;
    });
    return describe(items);
}

// ---- every pair of one-side changes

// The base, and one change each side may make to it. A rename gives a
// side's own caption, so two renames of Apple differ.
const char* const kBase = "-Apple|+Bread|-Çay";

// changeName() uses these values as indexes, so its names must stand in the same order.
enum class Change { Tick, Untick, Insert, Rename, Delete, UncheckAll };

// Makes one side from kBase by position: item 0 is Apple, unchecked, and item 1 is Bread, checked.
// A change in the order or marks of kBase could turn a tick or an untick into no change at all.
MergeSide changed(Change change, bool ours)
{
    MergeSide side{lines(kBase), {}};
    const QString renamedTo = ours ? QStringLiteral("Apfel") : QStringLiteral("Äpple");
    switch (change) {
    case Change::Tick:
        side.items[0].checked = true;
        break;
    case Change::Untick:
        side.items[1].checked = false;
        break;
    case Change::Insert:
        side.items.push_back({QStringLiteral("Eggs"), false});
        break;
    case Change::Rename:
        side.items[0].caption = renamedTo;
        // The new caption alone looks like Apple removed and another item added. The pair of
        // captions recorded here is what lets the merge follow the item through the rename.
        side.renames.push_back({QStringLiteral("Apple"), renamedTo});
        break;
    case Change::Delete:
        side.items.erase(side.items.begin());
        break;
    case Change::UncheckAll:
        for (DocumentLine& item : side.items)
            item.checked = false;
        break;
    }
    return side;
}

// One row of the table: the change of each side and what must come out. fromFiles is null where
// leaving out the renames gives the same items as merged.
struct PairCase {
    Change ours;
    Change theirs;
    const char* merged;    // renames known from both histories
    const char* fromFiles; // renames read from files: a removal and an addition
    int conflicts = 0;
    int keptEdits = 0; // with renames from histories
};

const char* changeName(Change c)
{
    static const char* const names[] = {"tick", "untick", "insert", "rename", "delete", "uncheckall"};
    return names[int(c)];
}

// Each row is merged four times: with and without the recorded renames, and with the sides both
// ways round.
class PairTable : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairTable, MergesLikeBothChangesMadeOnce)
{
    const PairCase& c = GetParam();
    // The second pass swaps the whole sides, renames included. The items and both counts must stay
    // the same, which is why the table needs each pair of changes in one order only.
    for (const bool swapped : {false, true}) {
        MergeSide ours = changed(c.ours, true), theirs = changed(c.theirs, false);
        if (swapped)
            std::swap(ours, theirs);
        const std::string side = swapped ? " (sides swapped)" : "";
        const MergeResult known = mergeChecklists(lines(kBase), ours, theirs);
        EXPECT_EQ(multiset(known.items), multiset(lines(c.merged))) << side;
        EXPECT_EQ(int(known.account.conflicts.size()), c.conflicts) << side;
        EXPECT_EQ(int(known.account.keptEdits.size()), c.keptEdits) << side;
        // The item lists stay as they are and only the knowledge of the renames goes. For a tick
        // against a rename, the tick then belongs to the old Apple and the new caption arrives as
        // an unchecked addition, so "+Äpple" becomes "+Apple|-Äpple".
        ours.renames.clear();
        theirs.renames.clear();
        const MergeResult files = mergeChecklists(lines(kBase), ours, theirs);
        EXPECT_EQ(multiset(files.items), multiset(lines(c.fromFiles ? c.fromFiles : c.merged))) << side << ", files";
        EXPECT_TRUE(files.account.conflicts.empty()) << "from files alone there is no rename" << side;
    }
}

using C = Change;
// The six changes give 21 pairs when the order is left aside, each change paired with itself
// included. Uncheck All changes only what was checked: against a tick, Apple was unchecked in the
// base already, so the tick is the only change to it and stays. For the same reason a delete of
// Apple wins over Uncheck All with no edit kept, while against a tick it loses and one edit is
// counted.
INSTANTIATE_TEST_SUITE_P(
    Changes, PairTable,
    ::testing::Values(PairCase{C::Tick, C::Tick, "+Apple|+Bread|-Çay", nullptr},
                      PairCase{C::Tick, C::Untick, "+Apple|-Bread|-Çay", nullptr},
                      PairCase{C::Tick, C::Insert, "+Apple|+Bread|-Çay|-Eggs", nullptr},
                      PairCase{C::Tick, C::Rename, "+Äpple|+Bread|-Çay", "+Apple|-Äpple|+Bread|-Çay", 0, 0},
                      PairCase{C::Tick, C::Delete, "+Apple|+Bread|-Çay", nullptr, 0, 1},
                      PairCase{C::Tick, C::UncheckAll, "+Apple|-Bread|-Çay", nullptr},
                      PairCase{C::Untick, C::Untick, "-Apple|-Bread|-Çay", nullptr},
                      PairCase{C::Untick, C::Insert, "-Apple|-Bread|-Çay|-Eggs", nullptr},
                      PairCase{C::Untick, C::Rename, "-Äpple|-Bread|-Çay", nullptr},
                      PairCase{C::Untick, C::Delete, "-Bread|-Çay", nullptr},
                      PairCase{C::Untick, C::UncheckAll, "-Apple|-Bread|-Çay", nullptr},
                      PairCase{C::Insert, C::Insert, "-Apple|+Bread|-Çay|-Eggs", nullptr},
                      PairCase{C::Insert, C::Rename, "-Äpple|+Bread|-Çay|-Eggs", nullptr},
                      PairCase{C::Insert, C::Delete, "+Bread|-Çay|-Eggs", nullptr},
                      PairCase{C::Insert, C::UncheckAll, "-Apple|-Bread|-Çay|-Eggs", nullptr},
                      PairCase{C::Rename, C::Rename, "-Apfel|-Äpple|+Bread|-Çay", nullptr, 1, 0},
                      PairCase{C::Rename, C::Delete, "-Apfel|+Bread|-Çay", nullptr, 0, 1},
                      PairCase{C::Rename, C::UncheckAll, "-Apfel|-Bread|-Çay", nullptr},
                      PairCase{C::Delete, C::Delete, "+Bread|-Çay", nullptr},
                      PairCase{C::Delete, C::UncheckAll, "-Bread|-Çay", nullptr},
                      PairCase{C::UncheckAll, C::UncheckAll, "-Apple|-Bread|-Çay", nullptr}),
    [](const auto& row) { return std::string(changeName(row.param.ours)) + "_" + changeName(row.param.theirs); });

// ---- equal captions, letter case, other scripts, empty lists

struct MergeCase {
    const char* name;
    const char* base;
    MergeSide ours;
    MergeSide theirs;
    const char* merged;
    // The groups of captions alike the account names, each "a|b", in order.
    std::vector<const char*> namesAlike = {};
};

// For cases that need lists of their own rather than one change to kBase.
class MergeTable : public ::testing::TestWithParam<MergeCase> {};

// The account is checked for the sides as given, and the items for both ways round. The order of
// the items is left out in both.
TEST_P(MergeTable, Merges)
{
    const MergeCase& c = GetParam();
    const MergeResult result = mergeChecklists(lines(c.base), c.ours, c.theirs);
    EXPECT_EQ(multiset(result.items), multiset(lines(c.merged)));
    std::vector<std::string> alike;
    for (const QStringList& group : result.account.namesAlike)
        alike.push_back(group.join(u'|').toStdString());
    EXPECT_EQ(alike, std::vector<std::string>(c.namesAlike.begin(), c.namesAlike.end()));
    // The same items whichever side is ours.
    EXPECT_EQ(multiset(mergeChecklists(lines(c.base), c.theirs, c.ours).items), multiset(lines(c.merged)));
}

// Without renames the side is what a file alone shows. With them they stand in the order they were
// made, which matters where one starts from the caption another gave.
MergeSide side(const char* items, std::vector<CaptionRename> renames = {}) { return MergeSide{lines(items), renames}; }

// Equal captions are matched by number. With one Milk in the base, three in ours and two in
// theirs, two and one were added; the additions overlap, so three remain and not four. Renames in
// steps are followed to their end: A to X and X to C, with A ticked by the other side, gives "+C".
// The row names are sentences, which GoogleTest doesn't take as test names, so they go through
// describedName().
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTable,
    ::testing::Values(
        MergeCase{"empty everywhere", "", side(""), side(""), ""},
        MergeCase{"all removed on one side, one ticked on the other", "-A|-B", side(""), side("+A|-B"), "+A"},
        MergeCase{"all removed on both", "-A|-B", side(""), side(""), ""},
        MergeCase{"a first item on both sides of an empty base", "", side("-Milk"), side("-Milk"), "-Milk"},
        MergeCase{"the same caption added, checked on one side", "", side("-Milk"), side("+Milk"), "+Milk"},
        MergeCase{"two equal captions: one ticked, one removed, both kept", "-Milk|-Milk", side("+Milk|-Milk"),
                  side("-Milk"), "+Milk|-Milk"},
        MergeCase{"two equal captions: each side removed one, the same one", "-Milk|-Milk", side("-Milk"),
                  side("-Milk"), "-Milk"},
        MergeCase{"equal captions added three and two times", "-Milk", side("-Milk|-Milk|-Milk"), side("-Milk|-Milk"),
                  "-Milk|-Milk|-Milk"},
        MergeCase{"captions differing in letter case are two items", "-milk|-Milk", side("+milk|-Milk"),
                  side("-milk|+Milk"), "+milk|+Milk"},
        MergeCase{"an addition the duplicate rule calls equal to ours",
                  "-milk",
                  side("-milk"),
                  side("-milk|-MILK"),
                  "-milk|-MILK",
                  {"MILK|milk"}},
        MergeCase{"letter case outside ASCII",
                  "-Äpfel",
                  side("-Äpfel"),
                  side("-Äpfel|-äPFEL"),
                  "-Äpfel|-äPFEL",
                  {"Äpfel|äPFEL"}},
        MergeCase{"ß is not SS: not a duplicate", "-Straße", side("-Straße"), side("-Straße|-STRASSE"),
                  "-Straße|-STRASSE"},
        MergeCase{"captions outside the basic plane", "-🍎 apples|-🍞", side("+🍎 apples|-🍞"), side("-🍎 apples"),
                  "+🍎 apples"},
        MergeCase{"a rename from history, the other side ticks", "-Bred|+Eggs",
                  side("-Bread|+Eggs", {{"Bred", "Bread"}}), side("+Bred|+Eggs"), "+Bread|+Eggs"},
        MergeCase{"the same rename on both sides, one from a file", "-Bred", side("-Bread", {{"Bred", "Bread"}}),
                  side("+Bread"), "+Bread"},
        MergeCase{"renames made in steps are one rename", "-A|-B", side("-C|-B", {{"A", "X"}, {"X", "C"}}),
                  side("+A|-B"), "+C|-B"},
        MergeCase{"renamed and back is no rename", "-A", side("-A", {{"A", "X"}, {"X", "A"}}), side(""), ""},
        MergeCase{"a rename of an item removed since", "-A|-B", side("-B", {{"A", "X"}}), side("+A|-B"), "+A|-B"},
        MergeCase{"a history of another base is no rename", "-A", side("-A|-Y", {{"Q", "Y"}}), side("-A"), "-A|-Y"},
        MergeCase{"an empty caption is a caption", "-|-A", side("+|-A"), side("-"), "+"}),
    [](const auto& row) { return describedName(row.param.name); });

// Each count is seen from ours and tells what theirs brought in. Flour is absent from theirs but
// was never in the base, so it isn't counted as removed; Eggs was in the base, so its absence is
// the one removal.
TEST(ChecklistMerge, TheAccountSaysWhatCameFromTheOtherSide)
{
    const Lines base = lines("-Apple|-Bread|+Cheese|-Dates|-Eggs");
    const MergeSide ours = side("-Apple|-Bread|+Cheese|-Dates|-Eggs|-Flour");
    const MergeSide theirs = side("+Apple|+Bread|-Cheese|-Dates|-Grapes|-Honey|-Ice");
    const MergeAccount a = mergeChecklists(base, ours, theirs).account;
    EXPECT_EQ(a.added, 3);
    EXPECT_EQ(a.ticked, 2);
    EXPECT_EQ(a.unticked, 1);
    EXPECT_EQ(a.removed, 1);
    EXPECT_EQ(a.renamed, 0);
    EXPECT_TRUE(a.changesOurs());

    // Ours ticked A and removed B; theirs removed A and added A2. The tick of A beats its removal,
    // so A stays and is told as a kept edit instead of a removal.
    const MergeAccount kept = mergeChecklists(lines("-A|-B"), side("+A"), side("-B|-A2")).account;
    ASSERT_EQ(kept.keptEdits.size(), 1u);
    EXPECT_EQ(kept.keptEdits[0].item, (DocumentLine{"A", true}));
    EXPECT_TRUE(kept.keptEdits[0].editedByOurs);
    EXPECT_EQ(kept.added, 1) << "A2";
    EXPECT_EQ(kept.removed, 0) << "B was removed by ours, not theirs";

    // With the rename recorded, B is the base's A under a new caption, not one item removed and
    // another added. The tick made by ours goes along with it.
    const MergeAccount renamed = mergeChecklists(lines("-A"), side("+A"), side("-B", {{"A", "B"}})).account;
    EXPECT_EQ(renamed.renamed, 1);
    EXPECT_EQ(renamed.added, 0);
}

TEST(ChecklistMerge, ARenameConflictKeepsBothUntilSomeoneChooses)
{
    // Both sides renamed Bred, to different captions, and theirs ticked it too. Until a choice is
    // made both captions stand in the result, each with its own side's mark.
    const MergeResult r = mergeChecklists(lines("-Bred|-Milk"), side("-Bread|-Milk", {{"Bred", "Bread"}}),
                                          side("+Brot|-Milk", {{"Bred", "Brot"}}));
    EXPECT_EQ(multiset(r.items), "-Bread|+Brot|-Milk");
    ASSERT_EQ(r.account.conflicts.size(), 1u);
    const RenameConflict& c = r.account.conflicts[0];
    EXPECT_EQ(c.base, "Bred");
    EXPECT_EQ(c.ours, (DocumentLine{"Bread", false}));
    EXPECT_EQ(c.theirs, (DocumentLine{"Brot", true}));
    using Choice = RenameConflict::Choice;
    // Choosing a caption doesn't undo the tick: one item is left, and it takes the caption of the
    // chosen side and the mark that was changed from the base. Keeping both leaves each item the
    // mark it had.
    EXPECT_EQ(describe(c.keep(Choice::KeepOurs)), "+Bread") << "theirs ticked it";
    EXPECT_EQ(describe(c.keep(Choice::KeepTheirs)), "+Brot");
    EXPECT_EQ(describe(c.keep(Choice::KeepBoth)), "-Bread|+Brot");
    EXPECT_FALSE(r.account.changesOurs()) << "a conflict is asked, not counted as merged";

    // Once chosen, what the choice took from the other side is counted, for
    // the bar to tell: its rename, its caption beside ours, or nothing.
    const struct {
        Choice choice;
        int renamed, added, keptOurs;
    } settled[] = {{Choice::KeepOurs, 0, 0, 1}, {Choice::KeepTheirs, 1, 0, 0}, {Choice::KeepBoth, 0, 1, 0}};
    for (const auto& want : settled) {
        const MergeAccount a = settledAccount(r.account, want.choice);
        EXPECT_EQ(a.renamed, want.renamed) << int(want.choice);
        EXPECT_EQ(a.added, want.added) << int(want.choice);
        EXPECT_EQ(a.keptOurs, want.keptOurs) << int(want.choice);
        // Settling moves the outcome into the counts but leaves the conflict in the list, so an
        // empty list means there was no conflict, not that all are settled.
        EXPECT_EQ(a.conflicts.size(), 1u) << "still told as settled";
    }
}

TEST(ChecklistMerge, WithoutABaseNothingIsLostAndTheCheckedMarkWins)
{
    // With no base a missing item can't be told from a removed one, so whatever either side holds
    // stays. Milk stands twice in ours and once in theirs: the larger number counts, which gives
    // two and not three.
    const MergeResult r = mergeWithoutBase(side("+Apple|-Bread|-Milk|-Milk"), side("-Apple|+Bread|-Cheese|-Milk"));
    EXPECT_EQ(multiset(r.items), "+Apple|+Bread|-Cheese|-Milk|-Milk");
    std::vector<std::pair<std::string, bool>> differences;
    for (const auto& d : r.account.markDifferences)
        differences.emplace_back(d.caption.toStdString(), d.checkedInOurs);
    // The order in which the differences are listed is not part of what is checked here.
    std::sort(differences.begin(), differences.end());
    EXPECT_EQ(differences, (std::vector<std::pair<std::string, bool>>{{"Apple", true}, {"Bread", false}}));
    EXPECT_EQ(r.account.added, 1) << "Cheese";
    // Apple's mark differs as well, but ours had it checked already, so the merge changes nothing
    // there and only Bread counts as ticked.
    EXPECT_EQ(r.account.ticked, 1) << "Bread";
    // An empty side removes nothing here. Against a base holding the same items, the same empty
    // list would mean that all of them were removed.
    EXPECT_EQ(multiset(mergeWithoutBase(side(""), side("-A|+B")).items), "-A|+B");
}

// The same three lists are merged in each mode, so the results differ only in where the items
// stand. These checks use describe() and not multiset(), as the order is what matters.
TEST(ChecklistMerge, TheResultStandsInTheOrderOfTheMode)
{
    // Ours written checked first; theirs ticked Kiwi and added two that sort
    // to one place.
    const Lines base = lines("+Mango|+Zebra|-Apple|-Kiwi|-pear");
    // Ours ticked Apple but left it where it stood, so this list is not in the order of its own
    // marks. The merge has to sort it and can't rely on ours being in order.
    const MergeSide ours = side("+Mango|+Zebra|+Apple|-Kiwi|-pear");
    const MergeSide theirs = side("+Kiwi|+Mango|+Zebra|-Apple|-Pea|-Peach|-pear");
    EXPECT_EQ(describe(mergeChecklists(base, ours, theirs, SortMode::CheckedFirst).items),
              "+Apple|+Kiwi|+Mango|+Zebra|-Pea|-Peach|-pear");
    EXPECT_EQ(describe(mergeChecklists(base, ours, theirs, SortMode::UncheckedFirst).items),
              "-Pea|-Peach|-pear|+Apple|+Kiwi|+Mango|+Zebra");
    // The marks play no part in this mode, and letter case doesn't put pear after Zebra: "Peach"
    // comes before "pear" by the fourth letter.
    EXPECT_EQ(describe(mergeChecklists(base, ours, theirs, SortMode::Alphabetical).items),
              "+Apple|+Kiwi|+Mango|-Pea|-Peach|-pear|+Zebra");
    // Unsorted: ours' order, then what theirs brings in theirs' order.
    EXPECT_EQ(describe(mergeChecklists(base, ours, theirs).items), "+Mango|+Zebra|+Apple|+Kiwi|-pear|-Pea|-Peach");
    // Captions equal but for letter case keep the order of the unsorted
    // list, as the program's stable sort keeps them.
    EXPECT_EQ(describe(
                  mergeChecklists(lines("-b|-a"), side("-b|-a|-A"), side("-b|-a|-B"), SortMode::Alphabetical).items),
              "-a|-A|-b|-B");
}

TEST(ChecklistMerge, AVersionMergedWithItselfIsUnchanged)
{
    // Unsorted on purpose, with a caption held twice, a letter-case twin, an empty caption and one
    // outside the basic plane. Any sorting or joining of equal items would show in the text.
    const Lines list = lines("+Zebra|-apple|-Apple|-apple|+Çay|-|+🍎");
    // side() has read the text into lines before it returns, so the temporary string behind
    // c_str() lives long enough. Don't keep that pointer beyond the expression.
    const MergeResult r = mergeChecklists(list, side(describe(list).c_str()), side(describe(list).c_str()));
    EXPECT_EQ(describe(r.items), describe(list)) << "the order too";
    EXPECT_FALSE(r.account.changesOurs());
    EXPECT_TRUE(r.account.namesAlike.empty()) << "those alike were ours already";
    // This base shares no caption with the list, so x and y were removed by both sides and every
    // item was added by both. Two equal additions on each side still make two items, not four.
    EXPECT_EQ(describe(
                  mergeChecklists(lines("-x|+y"), side(describe(list).c_str()), side(describe(list).c_str())).items),
              describe(list));
    EXPECT_EQ(multiset(mergeWithoutBase(side(describe(list).c_str()), side(describe(list).c_str())).items),
              multiset(list));
}

// ---- random edits on both sides, followed item by item

// An item with the identity of the base item it came from (or a new one).
struct Tracked {
    // Base items have their index as id, and items added later are numbered from 100. The id stays
    // through ticks and renames, which lets followed() pair items without comparing captions as
    // the merge must.
    int id;
    DocumentLine line;
};

// What edit() leaves of one side: its final items, with ids, and its renames in the order they
// were made.
struct Edited {
    std::vector<Tracked> items;
    std::vector<CaptionRename> renames;
};

// A base takes up to eight different entries from here, so the pool must not become shorter than
// that.
const char* const kPool[] = {"apple", "Apple", "Bread", "Çay", "çAY", "🍎", "", "Straße", "milk 2", "Zebra", "z"};
// None of these is in kPool. The merge sees only captions: an added item with a base item's
// caption could be taken for that item, while followed() would count it as new by its id. The draw
// in edit() counts on four entries.
const char* const kAdded[] = {"Eggs", "eggs", "Ölkanne", "Tee"};

// Plays up to six random edits on a copy of the base. nextId is shared by both sides, so items
// added on different sides never get the same id, and a caption built from it never occurs twice.
Edited edit(const std::vector<Tracked>& base, std::mt19937& rng, int side, bool sharedRenames, int& nextId)
{
    Edited e{base, {}};
    const int steps = int(rng() % 7);
    for (int step = 0; step < steps; ++step) {
        const int kind = int(rng() % 6);
        // Uncheck All and insert come before the test for an empty list because they work on one.
        // The other edits pick an item, and with no items that would be a remainder by zero.
        if (kind == 4) { // Uncheck All
            for (Tracked& t : e.items)
                t.line.checked = false;
            continue;
        }
        if (kind == 2) { // insert
            e.items.push_back(Tracked{nextId++, DocumentLine{QString::fromUtf8(kAdded[rng() % 4]), false}});
            continue;
        }
        if (e.items.empty())
            continue;
        const std::size_t at = rng() % e.items.size();
        Tracked& t = e.items[at];
        if (kind == 0 || kind == 1) {
            t.line.checked = !t.line.checked;
        } else if (kind == 3) {
            // A caption no other item has, or, when both sides keep a
            // history, one the other side may give the same item.
            const QString to = sharedRenames && rng() % 3 == 0 ? QStringLiteral("S%1").arg(t.id)
                                                               : QStringLiteral("R%1.%2").arg(side).arg(nextId++);
            // The old caption must be recorded before it is overwritten. Several renames of one
            // item then form a chain the merge can follow.
            e.renames.push_back({t.line.caption, to});
            t.line.caption = to;
        } else {
            // After this the reference t no longer stands for the picked item, so nothing may use
            // it below.
            e.items.erase(e.items.begin() + std::ptrdiff_t(at));
        }
    }
    // Sometimes a side's file stands in another order.
    if (rng() % 4 == 0)
        std::shuffle(e.items.begin(), e.items.end(), rng);
    return e;
}

// Drops the ids, so the merge gets only captions and marks, as it would from a program or a file.
Lines linesOf(const std::vector<Tracked>& items)
{
    Lines out;
    for (const Tracked& t : items)
        out.push_back(t.line);
    return out;
}

// Both sides' edits made once: each base item with what each side did to it
// (an edit beats a delete, the same change counts once), then the new items,
// the same caption added on both sides being one item. Empty when the sides
// renamed one item to two different captions.
std::optional<Lines> followed(const std::vector<Tracked>& base, const Edited& ours, const Edited& theirs)
{
    // Looked up by id, each base item finds its later self on both sides whatever its caption or
    // place. The order of the lists is lost here, so the result can only be compared as a
    // multiset.
    std::map<int, DocumentLine> o, t;
    for (const Tracked& x : ours.items)
        o[x.id] = x.line;
    for (const Tracked& x : theirs.items)
        t[x.id] = x.line;
    Lines merged;
    for (const Tracked& b : base) {
        const auto io = o.find(b.id), it = t.find(b.id);
        const bool hasO = io != o.end(), hasT = it != t.end();
        // Compares the final state with the base, so an item ticked and unticked again counts as
        // unchanged.
        const auto changedBy = [&b](const DocumentLine& l) { return !(l == b.line); };
        if (!hasO && !hasT)
            continue;
        // One side deleted the item. It stays only if the other side changed it: with "-Bread" in
        // the base, "+Bread" on the other side is kept, while an unchanged "-Bread" goes.
        if (!hasO || !hasT) {
            const DocumentLine& kept = hasO ? io->second : it->second;
            if (changedBy(kept))
                merged.push_back(kept);
            continue;
        }
        const DocumentLine& lo = io->second;
        const DocumentLine& lt = it->second;
        if (lo.caption != b.line.caption && lt.caption != b.line.caption && lo.caption != lt.caption)
            return std::nullopt;
        // Caption and mark are decided apart, each taken from the side that changed it. With
        // "-apple" in the base, a tick in ours and a rename to R1.105 in theirs give "+R1.105". If
        // both changed the mark they agree, as there are only two values.
        merged.push_back(DocumentLine{lo.caption != b.line.caption ? lo.caption : lt.caption,
                                      lo.checked != b.line.checked ? lo.checked : lt.checked});
    }
    // Ids below this are base items, handled above; the rest were added by one side.
    const int firstNew = int(base.size());
    std::map<QString, std::array<int, 2>> addedO, addedT; // caption: [all, checked]
    for (const auto& [id, line] : o)
        if (id >= firstNew) {
            ++addedO[line.caption][0];
            addedO[line.caption][1] += line.checked;
        }
    for (const auto& [id, line] : t)
        if (id >= firstNew) {
            ++addedT[line.caption][0];
            addedT[line.caption][1] += line.checked;
        }
    std::map<QString, std::array<int, 2>> added = addedO;
    // Takes the larger number and not the sum, for all and for checked alike. If ours added Eggs
    // twice, one checked, that is [2, 1]; theirs with one checked Eggs is [1, 1]; the result is
    // [2, 1]. A caption only theirs added starts from zeros, as the map creates it.
    for (const auto& [caption, n] : addedT)
        added[caption] = {std::max(added[caption][0], n[0]), std::max(added[caption][1], n[1])};
    // The first n[1] of the equal items are the checked ones, so [2, 1] becomes one checked and
    // one unchecked.
    for (const auto& [caption, n] : added)
        for (int k = 0; k < n[0]; ++k)
            merged.push_back(DocumentLine{caption, k < n[1]});
    // A list without items is still an answer, that nothing is left. Only the missing value above
    // means a conflict.
    return merged;
}

TEST(ChecklistMerge, RandomEditsOnBothSidesMergeAsIfMadeOnce)
{
    // The fixed seed makes a failing round come back on the next run. Adding or removing a draw
    // anywhere in edit() or this loop changes all rounds after it.
    std::mt19937 rng(20270103);
    int compared = 0, conflicts = 0;
    for (int round = 0; round < 4000; ++round) {
        // Base captions are distinct, as the rename check keeps them.
        std::vector<Tracked> base;
        std::vector<const char*> pool(std::begin(kPool), std::end(kPool));
        std::shuffle(pool.begin(), pool.end(), rng);
        const int n = int(rng() % 9);
        for (int i = 0; i < n; ++i)
            base.push_back(Tracked{i, DocumentLine{QString::fromUtf8(pool[std::size_t(i)]), rng() % 3 == 0}});
        // Every other round theirs is a file alone: its renames read as a
        // removal and an addition.
        const bool theirsFromFile = round % 2 == 1;
        // Must be above every base index, as followed() tells new items from base items by their
        // ids.
        int nextId = 100;
        // When theirs is a file alone neither side may draw a shared caption: ours would rename an
        // item to the caption that theirs shows as an addition, and the two could no longer be
        // followed by id.
        const Edited ours = edit(base, rng, 0, !theirsFromFile, nextId);
        Edited theirs = edit(base, rng, 1, !theirsFromFile, nextId);
        if (theirsFromFile) {
            // What the file shows: the renamed items are new ones.
            for (Tracked& t : theirs.items)
                if (t.id < n && t.line.caption != base[std::size_t(t.id)].line.caption)
                    t.id = nextId++;
            // The ids above now say the same as the cleared list: followed() sees a base item
            // deleted and a new one added, just what the merge can tell from the file.
            theirs.renames.clear();
        }
        const MergeSide o{linesOf(ours.items), ours.renames}, t{linesOf(theirs.items), theirs.renames};
        const Lines b = linesOf(base);
        const MergeResult r = mergeChecklists(b, o, t);
        const std::optional<Lines> expected = followed(base, ours, theirs);
        const std::string where = "round " + std::to_string(round) + ": base " + describe(b) + ", ours "
                                + describe(o.items) + ", theirs " + describe(t.items);
        // Here followed() has no single result to compare with, so the round only checks that the
        // merge reports the conflict.
        if (!expected) {
            ++conflicts;
            EXPECT_FALSE(r.account.conflicts.empty()) << where;
            continue;
        }
        ++compared;
        ASSERT_EQ(multiset(r.items), multiset(*expected)) << where;
        EXPECT_TRUE(r.account.conflicts.empty()) << where;
        ASSERT_EQ(multiset(mergeChecklists(b, t, o).items), multiset(*expected)) << where << " (sides swapped)";
        // Without a base: as if both had started from an empty list.
        ASSERT_EQ(multiset(mergeWithoutBase(o, t).items),
                  multiset(mergeChecklists({}, MergeSide{o.items, {}}, MergeSide{t.items, {}}).items))
            << where;
        // Sorted, the result is the unsorted one sorted as the program sorts.
        for (const SortMode mode : {SortMode::Alphabetical, SortMode::CheckedFirst, SortMode::UncheckedFirst}) {
            // r was merged without a mode, so this copy starts from the unsorted order. Comparing
            // the full text also checks how captions that sort alike stay in place.
            Lines sorted = r.items;
            sortChecklist(sorted, mode);
            ASSERT_EQ(describe(mergeChecklists(b, o, t, mode).items), describe(sorted)) << where;
        }
    }
    // Guards the test itself: if the random edits changed so that most rounds ended in conflicts,
    // or hardly any did, the checks above would pass while testing little. Conflicts come only
    // from the rounds in which both sides keep their renames.
    EXPECT_GT(compared, 3000);
    EXPECT_GT(conflicts, 10) << "both sides renamed one item differently now and then";
}

// ---- the merge in place against the full rules

std::string describe(const MergeAccount& a)
{
    // Puts the account into one text, so that two accounts are compared in one check and a failure
    // shows both. Only what is written here takes part in the comparison of the two merges below.
    std::string s = std::to_string(a.added) + " added, " + std::to_string(a.ticked) + " ticked, "
                  + std::to_string(a.unticked) + " unticked, " + std::to_string(a.removed) + " removed, "
                  + std::to_string(a.renamed) + " renamed; kept";
    // The braces make a list of one item, so this calls the describe() for lists and not this one
    // again.
    for (const KeptEdit& k : a.keptEdits)
        s += " " + describe({k.item}) + (k.editedByOurs ? "(ours)" : "(theirs)");
    s += "; alike";
    for (const QStringList& group : a.namesAlike)
        s += " [" + group.join(u',').toStdString() + "]";
    s += "; conflicts";
    for (const RenameConflict& c : a.conflicts)
        s += " " + c.base.toStdString() + ":" + describe({c.ours}) + "/" + describe({c.theirs})
           + (c.merged ? "+" : "-");
    s += "; differ";
    for (const MergeAccount::MarkDifference& d : a.markDifferences)
        s += " " + d.caption.toStdString() + (d.checkedInOurs ? "(ours)" : "(theirs)");
    s += "; removed by both [" + a.removedByBoth.join(u',').toStdString() + "]";
    return s;
}

// Captions with equal ones and letter-case twins, so that lists hold many.
const char* const kTwins[] = {"apple", "Apple", "APPLE",     "Bread", "bread", "Çay", "çay",
                              "",      "Kiwi",  "\u212Aiwi", "milk",  "Zebra", "🍎"};

// Draws with repeats, unlike the bases of the test above, so one list can hold the same caption
// several times with different marks.
Lines randomList(std::mt19937& rng, std::size_t size)
{
    Lines items;
    for (std::size_t i = 0; i < size; ++i)
        items.push_back(DocumentLine{QString::fromUtf8(kTwins[rng() % std::size(kTwins)]), rng() % 3 == 0});
    return items;
}

// A side's edits of the base, its renames kept as a history would keep
// them, then the list in the mode's order (now and then in another).
MergeSide randomSide(const Lines& base, std::mt19937& rng, SortMode mode, int side)
{
    MergeSide e{base, {}};
    // Now and then the side has removed everything; the steps below may still add items to it.
    if (rng() % 10 == 0)
        e.items.clear();
    const int steps = int(rng() % 6);
    for (int step = 0; step < steps; ++step) {
        const int kind = int(rng() % 6);
        // An empty list always gets an insert, so the picks below have at least one item to choose
        // from.
        if (kind == 0 || e.items.empty()) {
            const Lines added = randomList(rng, 1);
            // One more place than there are items, so the new one can also go to the end.
            e.items.insert(e.items.begin() + std::ptrdiff_t(rng() % (e.items.size() + 1)), added.front());
            continue;
        }
        DocumentLine& item = e.items[rng() % e.items.size()];
        if (kind == 1 || kind == 2) {
            item.checked = !item.checked;
        } else if (kind == 3) {
            // To a caption of the pool now and then, so that a rename may
            // join a caption others hold.
            const QString to = rng() % 2 ? QString::fromUtf8(kTwins[rng() % std::size(kTwins)])
                                         : QStringLiteral("R%1.%2").arg(side).arg(step);
            // Recorded before item.caption changes, as the pair needs the old caption.
            e.renames.push_back({item.caption, to});
            item.caption = to;
        } else if (kind == 4) {
            // The reference points into the vector, so its distance from the start is the index.
            // It must not be used after the erase.
            e.items.erase(e.items.begin() + (&item - e.items.data()));
        } else {
            for (DocumentLine& i : e.items)
                i.checked = false;
        }
    }
    // Out of eight draws, 0 shuffles, 1 sorts in the next mode and the other six sort in the mode
    // of the merge. Most lists are thus in the order the merge is asked for, but neither way of
    // merging may depend on it.
    const unsigned order = rng() % 8;
    if (order == 0)
        std::shuffle(e.items.begin(), e.items.end(), rng);
    else
        sortChecklist(e.items, order == 1 ? SortMode((int(mode) + 1) % 3) : mode);
    return e;
}

TEST(ChecklistMerge, InPlaceMergeGivesWhatTheFullRulesGive)
{
    std::mt19937 rng(33);
    for (int round = 0; round < 3000; ++round) {
        // The mode turns every three rounds, theirs' renames every two and the missing base every
        // five. These share no divisor, so all combinations come up within thirty rounds.
        const SortMode mode = SortMode(round % 3);
        Lines base = randomList(rng, rng() % 24);
        sortChecklist(base, rng() % 8 ? mode : SortMode((int(mode) + 2) % 3));
        const MergeSide ours = randomSide(base, rng, mode, 0);
        MergeSide theirs = randomSide(base, rng, mode, 1);
        if (round % 2)
            theirs.renames.clear(); // a file shows none
        const bool withBase = round % 5 != 4;
        const MergeResult full = withBase ? mergeChecklists(base, ours, theirs, mode)
                                          : mergeWithoutBase(ours, theirs, mode);
        const MergeItemsOf b(base), o(ours.items), t(theirs.items);
        const MergeItems baseItems = b.items();
        // A null base means none is known, which is not the same as a base without items: the
        // latter is passed as a pointer to an empty list and compared with the full merge that
        // takes a base.
        const MergeInPlace fast = mergeInPlace(withBase ? &baseItems : nullptr, o.items(), ours.renames, t.items(),
                                               theirs.renames, mode);
        const std::string where = "round " + std::to_string(round) + (withBase ? ": base " : ": no base ")
                                + describe(base) + ", ours " + describe(ours.items) + ", theirs "
                                + describe(theirs.items);
        // Compared in order and not as a multiset: the merge in place must put equal captions and
        // letter-case twins just where the full one does.
        ASSERT_EQ(describe(fast.items(o.items())), describe(full.items)) << where;
        ASSERT_EQ(describe(fast.rest.account), describe(full.account)) << where;
        // Those the rules decided and those left stand are ours' items, each once.
        std::vector<int> seen(ours.items.size(), 0);
        for (const qint32 k : fast.oursDecided)
            ++seen[std::size_t(k)];
        // A number from zero up is the index of an item of ours left standing; negative entries
        // are not items of ours and are passed over. With three items, oursDecided {1} and order
        // {0, -1, 2} count each item once.
        for (const qint32 k : fast.order)
            if (k >= 0) {
                ++seen[std::size_t(k)];
            }
        // A count of 0 would be an item of ours lost and 2 one handled twice, so all of them must
        // be exactly 1. With ours empty both sides of the check are zero.
        ASSERT_EQ(std::count(seen.begin(), seen.end(), 1), std::ptrdiff_t(seen.size())) << where;
    }
}

} // namespace
