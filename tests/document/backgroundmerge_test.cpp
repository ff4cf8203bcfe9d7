// The merge of a file changed outside, worked out on another thread: what
// comes back always fits the document as it is then, whatever changed
// meanwhile, and nothing comes back once it was dropped.
#include "ShownItems.h"
#include "TestFiles.h"
#include "document/BackgroundMerge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <random>

namespace {

using testsupport::shown;

// Starts merges of a file changed from outside and checks that what a worker brings back fits the
// document when it arrives. A test loads a list, rewrites the file, calls start and processes
// events until ready or failed is told; apply then carries out the result, which undo takes back
// as one step. Lists are compared as shown, before putInOrder where the order left by apply itself
// matters and after it elsewhere. The twins and random tests take mergeWith, worked out directly
// on the same document, as their reference. The last test destroys merge and document while the
// worker is still held.
class BackgroundMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath("list.tkr");
        writeBytes(file, "0Bread\r\n0Jam\r\n0Milk\r\n");
        doc.load(file);
        // Ours, unsaved: Eggs inserted.
        doc.insertItem("Eggs");
        doc.endNaming();
        doc.putInOrder();
        QObject::connect(&merge, &BackgroundMerge::ready,
                         [this](const std::shared_ptr<const BackgroundMerge::Ready>& r) { got.push_back(r); });
    }
    // As another program saves: a new file renamed over the old one.
    void writeFromOutside(const QByteArray& bytes)
    {
        // The bytes go to a second name first, so a worker reading at this moment finds the old
        // file or the new one, but not half of one.
        const QString temp = dir.filePath("list.tkr.tmp");
        writeBytes(temp, bytes);
        // std::rename replaces an existing file on POSIX systems, where QFile::rename would
        // refuse. A failed ASSERT leaves this helper but not the calling test, which then runs on
        // with the old file.
        ASSERT_EQ(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()), 0);
    }
    // Gives true as soon as a result is in got, and false after ten seconds without one, so a lost
    // result fails the test instead of hanging it. The loop has to process events, since this
    // thread receives the result through them.
    bool waitForReady()
    {
        const QDeadlineTimer deadline(10000);
        while (got.empty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return !got.empty();
    }
    QTemporaryDir dir;
    QString file;
    ChecklistDocument doc;
    // Declared after doc, because it is built on the document and must be destroyed before it.
    BackgroundMerge merge{doc};
    // Every result told is kept, so a test can check that exactly one came; the shared pointer
    // keeps its snapshot and plan alive for apply.
    std::vector<std::shared_ptr<const BackgroundMerge::Ready>> got;
};

TEST_F(BackgroundMergeTest, ItemsChangedMeanwhileAreMergedAsTheyAreThen)
{
    // From Bread, Jam, Milk theirs drops Jam, ticks Milk and adds Tea. Ours has added Eggs, then
    // removes Bread and adds Figs, so both sides together leave Eggs, Figs, ticked Milk and Tea.
    writeFromOutside("0Bread\r\n1Milk\r\n0Tea\r\n");
    merge.start(file);
    // Before the merge can come back: ours removes Bread and inserts Figs.
    doc.removeItem(doc.items()->Item(0));
    doc.insertItem("Figs");
    doc.endNaming();
    doc.putInOrder();
    ASSERT_TRUE(waitForReady());
    // One result, although the document changed after start: nothing is told for the list as it
    // stood before the two edits.
    ASSERT_EQ(got.size(), 1u);
    // The plan belongs to the list in its snapshot, so the document must still be at that state
    // when apply runs.
    ASSERT_TRUE(doc.isAt(*got[0]->snapshot));
    ASSERT_TRUE(got[0]->plan);
    merge.apply(*got[0]);
    doc.putInOrder();
    EXPECT_EQ(shown(doc), (QStringList{"Eggs", "Figs", "[x] Milk", "Tea"}));
    // One step takes it back to ours as it was when the merge came in.
    doc.undo();
    doc.putInOrder();
    EXPECT_EQ(shown(doc), (QStringList{"Eggs", "Figs", "Jam", "Milk"}));
}

TEST_F(BackgroundMergeTest, AFileWrittenAgainMeanwhileIsReadAgain)
{
    writeFromOutside("0Bread\r\n0Jam\r\n1Milk\r\n");
    merge.start(file);
    // The worker may have read the first version by now or not; in both cases the result must come
    // from this second one, which alone has Apples.
    writeFromOutside("0Apples\r\n0Bread\r\n0Jam\r\n1Milk\r\n");
    ASSERT_TRUE(waitForReady());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->before, FileStamp::of(file)) << "the stamp of the file the merge read";
    merge.apply(*got[0]);
    doc.putInOrder();
    EXPECT_EQ(shown(doc), (QStringList{"Apples", "Bread", "Eggs", "Jam", "[x] Milk"}));
}

TEST_F(BackgroundMergeTest, AFileThatCannotBeReadFails)
{
    QStringList failed;
    // Each failure adds two entries, the path and the reason, so a size of 2 below also means that
    // it was told once.
    QObject::connect(&merge, &BackgroundMerge::failed,
                     [&failed](const QString& path, const QString& why) { failed << path << why; });
    ASSERT_TRUE(QFile::remove(file));
    merge.start(file);
    const QDeadlineTimer deadline(10000);
    while (failed.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0], file);
    EXPECT_TRUE(failed[1].startsWith("Cannot open file " + file)) << failed[1].toStdString();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(shown(doc), (QStringList{"Bread", "Eggs", "Jam", "Milk"}));
}

// The merged list takes its place in the list in one pass, in the order
// the mode shows, which the list then knows: nothing moves when it is put
// in order, and Undo and Redo find every item.
class BackgroundMergeInMode : public BackgroundMergeTest, public ::testing::WithParamInterface<SortMode> {};

TEST_P(BackgroundMergeInMode, TheMergedListStandsInTheModesOrder)
{
    doc.setSortMode(GetParam());
    doc.putInOrder();
    // Ours as shown in this mode, kept as the list that Undo has to bring back.
    const QStringList ours = shown(doc);
    // Theirs removes Jam, ticks Milk, adds Apples and a second Bread, checked.
    writeFromOutside("0Apples\r\n0Bread\r\n1Bread\r\n1Milk\r\n");
    merge.start(file);
    ASSERT_TRUE(waitForReady());
    // Both are needed: a plan without an order would leave the position of the merged items to
    // putInOrder, which this test wants to find nothing to do.
    ASSERT_TRUE(got[0]->plan && got[0]->plan->order);
    merge.apply(*got[0]);
    // Taken before putInOrder, so it is the order apply left; comparing after it would hide items
    // standing in the wrong place.
    const QStringList merged = shown(doc);
    doc.putInOrder();
    EXPECT_EQ(shown(doc), merged) << "nothing to move";
    doc.items()->checkInvariant();
    // Ours was Bread, Eggs, Jam, Milk. Without Jam, with Milk ticked, and with Apples and a
    // checked second Bread added, five lines remain; sortChecklist then puts them in the order of
    // the mode under test.
    std::vector<DocumentLine> expected{{"Apples", false},
                                       {"Bread", false},
                                       {"Bread", true},
                                       {"Eggs", false},
                                       {"Milk", true}};
    sortChecklist(expected, GetParam());
    QStringList expectedShown;
    for (const DocumentLine& line : expected)
        expectedShown << (line.checked ? QStringLiteral("[x] ") : QString()) + line.caption;
    EXPECT_EQ(merged, expectedShown);
    doc.undo();
    doc.putInOrder();
    doc.items()->checkInvariant();
    EXPECT_EQ(shown(doc), ours);
    doc.redo();
    doc.putInOrder();
    doc.items()->checkInvariant();
    EXPECT_EQ(shown(doc), expectedShown);
}

INSTANTIATE_TEST_SUITE_P(Modes, BackgroundMergeInMode,
                         ::testing::Values(SortMode::Alphabetical, SortMode::CheckedFirst, SortMode::UncheckedFirst),
                         [](const auto& row) {
                             // There is no default label, so a compiler can warn when a mode is
                             // added and not named here; UncheckedFirst leaves the switch for the
                             // return after it.
                             switch (row.param) {
                             case SortMode::Alphabetical:
                                 return std::string("Alphabetical");
                             case SortMode::CheckedFirst:
                                 return std::string("CheckedFirst");
                             case SortMode::UncheckedFirst:
                                 break;
                             }
                             return std::string("UncheckedFirst");
                         });

// Equal captions, letter-case twins and non-ASCII ones, through the
// window's merge: the list shows the merge's order at once and keeps it
// known; Undo brings back ours exactly as it stood, twins in their order,
// and Redo the merged list.
struct TwinsCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold no spaces or
    // punctuation.
    const char* name;
    SortMode mode;
    // The file is first written with ours and loaded, so the document has no edits of its own:
    // every difference the merge finds comes from theirs.
    std::vector<DocumentLine> ours, theirs;
};

class BackgroundMergeTwins : public ::testing::TestWithParam<TwinsCase> {};

TEST_P(BackgroundMergeTwins, KeepsTheOrdersThroughUndoAndRedo)
{
    const TwinsCase& c = GetParam();
    // Writes lines the way shown gives a document, with "[x] " before a checked caption, so the
    // two can be compared as text.
    const auto asShown = [](const std::vector<DocumentLine>& lines) {
        QStringList out;
        for (const DocumentLine& line : lines)
            out << (line.checked ? QStringLiteral("[x] ") : QString()) + line.caption;
        return out;
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("list.tkr");
    writeDocument(file, c.ours);
    ChecklistDocument doc;
    doc.setSortMode(c.mode);
    doc.load(file);
    doc.putInOrder();
    doc.items()->checkInvariant();
    const QStringList ours = shown(doc);
    writeDocument(file, c.theirs);
    // The reference is worked out while the document still holds ours; after apply it would be a
    // merge of the merged list.
    const MergeResult full = doc.mergeWith(readDocument(file));
    BackgroundMerge merge(doc);
    std::shared_ptr<const BackgroundMerge::Ready> got;
    QObject::connect(&merge, &BackgroundMerge::ready,
                     [&got](const std::shared_ptr<const BackgroundMerge::Ready>& r) { got = r; });
    merge.start(file);
    const QDeadlineTimer deadline(10000);
    while (!got && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(got && got->plan);
    merge.apply(*got);
    EXPECT_EQ(shown(doc), asShown(full.items)) << "the merge's order";
    doc.putInOrder();
    doc.items()->checkInvariant();
    EXPECT_EQ(shown(doc), asShown(full.items)) << "nothing to move";
    doc.undo();
    doc.putInOrder();
    doc.items()->checkInvariant();
    EXPECT_EQ(shown(doc), ours) << "undone";
    doc.redo();
    doc.putInOrder();
    doc.items()->checkInvariant();
    EXPECT_EQ(shown(doc), asShown(full.items)) << "redone";

    // In another mode, Undo and Redo come to the same lists in its order.
    const SortMode other = SortMode((int(c.mode) + 1) % 3);
    // Takes the lines by value, since sorting full.items in place would spoil the later
    // comparisons.
    const auto inOther = [&](std::vector<DocumentLine> lines) {
        sortChecklist(lines, other);
        return asShown(lines);
    };
    doc.setSortMode(other);
    doc.putInOrder();
    doc.items()->checkInvariant();
    EXPECT_EQ(shown(doc), inOther(full.items)) << "in another mode";
    // Changing the mode is no step of its own for Undo: this one call takes back the merge, and
    // the list comes back in the new mode's order.
    doc.undo();
    doc.putInOrder();
    doc.items()->checkInvariant();
    // The lines are rebuilt from the text shown, so twins enter the sort in the order they stood
    // in. "[x] " is four characters long: "[x] Bread" becomes Bread, checked. This works as long
    // as no caption in the cases starts with that mark.
    std::vector<DocumentLine> before;
    for (const QString& line : ours)
        before.push_back({line.startsWith("[x] ") ? line.mid(4) : line, line.startsWith("[x] ")});
    EXPECT_EQ(shown(doc), inOther(before)) << "undone in another mode";
    doc.redo();
    doc.putInOrder();
    doc.items()->checkInvariant();
    EXPECT_EQ(shown(doc), inOther(full.items)) << "redone in another mode";
}

// The cases differ in what theirs does to the twins. CaseTwinsTheirsRemovesOne goes from two
// checked Bread to one, CaseTwinAddedAlphabetical from one to two, and
// CaseTwinsOtherwiseInTheirFile keeps all three twins but puts bread in front and adds Milk.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundMergeTwins,
    ::testing::Values(TwinsCase{"NonAsciiTwinsUncheckedFirst",
                                SortMode::UncheckedFirst,
                                {{"", false},
                                 {"", false},
                                 {"Bread", false},
                                 {"Milk", false},
                                 {"Çay", false},
                                 {"çay", false},
                                 {"Bread", true}},
                                {{"Çay", false}, {"Çay", false}, {"", false}, {"Bread", true}, {"çay", true}}},
                      TwinsCase{"CaseTwinsAlphabetical",
                                SortMode::Alphabetical,
                                {{"Bread", true}, {"Bread", true}, {"bread", true}},
                                {{"bread", true}}},
                      TwinsCase{"CaseTwinsOtherwiseInTheirFile",
                                SortMode::Alphabetical,
                                {{"Bread", true}, {"Bread", true}, {"bread", true}},
                                {{"bread", true}, {"Bread", true}, {"Bread", true}, {"Milk", false}}},
                      TwinsCase{"CaseTwinsTheirsRemovesOne",
                                SortMode::Alphabetical,
                                {{"Bread", true}, {"Bread", true}, {"bread", true}},
                                {{"Bread", true}, {"bread", true}}},
                      TwinsCase{"CaseTwinAddedAlphabetical",
                                SortMode::Alphabetical,
                                {{"Bread", true}, {"bread", true}},
                                {{"Bread", true}, {"Bread", true}, {"bread", true}}},
                      TwinsCase{"CaseTwinsTickedCheckedFirst",
                                SortMode::CheckedFirst,
                                {{"bread", true}, {"Bread", false}, {"bread", false}},
                                {{"Bread", true}, {"bread", true}, {"bread", false}, {"Milk", false}}}),
    [](const auto& row) { return std::string(row.param.name); });

// Random lists with equal captions and letter-case twins, changed on both
// sides: what the window carries out leaves the list as the full merge of
// the two carried out as a whole list does, and one step takes it back and
// brings it again.
TEST(BackgroundMergeRandom, CarriesOutTheFullMergeAndUndoesIt)
{
    // Nine captions for lists that start with up to eleven lines make equal ones frequent. The
    // empty caption and one outside the 16-bit range of QChar are in the pool too.
    const char* const pool[] = {"apple", "Apple", "Bread", "bread", "Çay", "çay", "", "Milk", "🍎"};
    // A fixed seed gives the same lists on every run, so a round named in a failure can be
    // repeated. Adding or moving a draw changes all the rounds after it.
    std::mt19937 rng(7);
    const auto randomLines = [&](std::size_t n) {
        std::vector<DocumentLine> lines;
        for (std::size_t i = 0; i < n; ++i)
            lines.push_back({QString::fromUtf8(pool[rng() % std::size(pool)]), rng() % 3 == 0});
        return lines;
    };
    const auto edited = [&](std::vector<DocumentLine> lines) {
        // Makes 0 to 4 changes, each one an added line, a flipped tick or a removed line.
        for (int step = int(rng() % 5); step > 0; --step) {
            const auto kind = rng() % 3;
            // An empty list can only grow; without this test the other two branches would take a
            // remainder by zero.
            if (kind == 0 || lines.empty())
                lines.push_back(randomLines(1).front());
            else if (kind == 1)
                lines[rng() % lines.size()].checked ^= true;
            else
                lines.erase(lines.begin() + std::ptrdiff_t(rng() % lines.size()));
        }
        return lines;
    };
    const auto asShown = [](const std::vector<DocumentLine>& lines) {
        QStringList out;
        for (const DocumentLine& line : lines)
            out << (line.checked ? QStringLiteral("[x] ") : QString()) + line.caption;
        return out;
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("list.tkr");
    for (int round = 0; round < 60; ++round) {
        // The 60 rounds go through the three modes in turn, 20 rounds each.
        const SortMode mode = SortMode(round % 3);
        // 0 to 11 lines, so an empty file is among the possible starts.
        std::vector<DocumentLine> base = randomLines(rng() % 12);
        sortChecklist(base, mode);
        writeDocument(file, base);
        // Ours, unsaved, twice: one merged here, one as the whole list.
        ChecklistDocument doc, whole;
        // Drawn once, outside the loop, so that both documents get the same edits.
        const std::vector<DocumentLine> oursLines = edited(base);
        // Each document loads the base and then takes our lines as a change on top of it, which
        // leaves the file as the common ancestor for the merge.
        for (ChecklistDocument* d : {&doc, &whole}) {
            d->setSortMode(mode);
            d->load(file);
            d->applyMerge(oursLines);
            d->putInOrder();
        }
        // Theirs written outside, now and then in another order.
        std::vector<DocumentLine> theirs = edited(base);
        // Three times out of four theirs keeps the mode's order; otherwise it is sorted for the
        // next mode, with the last wrapping round to the first.
        sortChecklist(theirs, rng() % 4 ? mode : SortMode((int(mode) + 1) % 3));
        writeDocument(file, theirs);
        theirs = readDocument(file); // as the file holds it (a flag alone is an unchecked item)
        const QStringList ours = shown(doc);
        const MergeResult full = doc.mergeWith(theirs);
        BackgroundMerge merge(doc);
        std::shared_ptr<const BackgroundMerge::Ready> got;
        QObject::connect(&merge, &BackgroundMerge::ready,
                         [&got](const std::shared_ptr<const BackgroundMerge::Ready>& r) { got = r; });
        merge.start(file);
        const QDeadlineTimer deadline(10000);
        while (!got && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Names the round and both lists, which is enough to write a failing round down as a case
        // of its own.
        const std::string where = "round " + std::to_string(round) + ": ours " + ours.join(u'|').toStdString()
                                + ", theirs " + asShown(theirs).join(u'|').toStdString();
        ASSERT_TRUE(got && got->plan) << where;
        // The counts told with the background result must agree with the full merge, not just the
        // list it leads to.
        EXPECT_EQ(got->result.account.added, full.account.added) << where;
        EXPECT_EQ(got->result.account.removed, full.account.removed) << where;
        merge.apply(*got);
        const QStringList merged = shown(doc);
        EXPECT_EQ(merged, asShown(full.items)) << where << ": the merge's order";
        doc.putInOrder();
        doc.items()->checkInvariant();
        // The second document takes the finished list as a whole, without a plan. It is the
        // reference for the order here and for Undo and Redo below.
        whole.applyMerge(full.items, theirs);
        whole.putInOrder();
        const QStringList expected = shown(whole);
        ASSERT_EQ(shown(doc), expected) << where;
        EXPECT_EQ(merged, expected) << where << ": nothing to move";
        // Compared once more with the order left out, so a failure tells a lost or doubled item
        // from one that merely stands elsewhere.
        QStringList sorted = expected, fullSorted = asShown(full.items);
        sorted.sort();
        fullSorted.sort();
        EXPECT_EQ(sorted, fullSorted) << where;
        // Our own edits went in through applyMerge as well, so a single undo must stop at ours and
        // not go on to the base.
        for (ChecklistDocument* d : {&doc, &whole}) {
            d->undo();
            d->putInOrder();
        }
        doc.items()->checkInvariant();
        ASSERT_EQ(shown(doc), shown(whole)) << where << " (undone)";
        EXPECT_EQ(shown(doc), ours) << where << " (undone)";
        QStringList undone = shown(doc), oursSorted = ours;
        undone.sort();
        oursSorted.sort();
        ASSERT_EQ(undone, oursSorted) << where << " (undone)";
        for (ChecklistDocument* d : {&doc, &whole}) {
            d->redo();
            d->putInOrder();
        }
        doc.items()->checkInvariant();
        ASSERT_EQ(shown(doc), shown(whole)) << where << " (redone)";
        EXPECT_EQ(shown(doc), expected) << where << " (redone)";
        QStringList redone = shown(doc);
        redone.sort();
        ASSERT_EQ(redone, sorted) << where << " (redone)";
    }
}

TEST(BackgroundMergeDropped, WithItsDocumentNothingComesBack)
{
    // The merge is held on its thread until both it and the document are
    // gone; it then still reads the captions it took, and tells no one.
    QTemporaryDir dir;
    const QString file = dir.filePath("list.tkr");
    writeBytes(file, "0Bread\r\n0Milk\r\n");
    std::promise<void> release;
    // A shared future can be copied into the worker's handler; a plain one could only be moved
    // there.
    std::shared_future<void> released = release.get_future().share();
    // Atomic, because the worker's thread counts it up. Like the future, it is declared outside
    // the block, so it is still there when the worker goes on after the block has ended.
    std::atomic<int> ran{0};
    int told = 0;
    {
        auto doc = std::make_unique<ChecklistDocument>();
        doc->load(file);
        doc->insertItem("An item whose caption the merge still reads");
        doc->endNaming();
        writeBytes(file, "1Bread\r\n0Milk\r\n");
        // Declared after doc, so at the end of the block the merge goes first and the document
        // after it, with the worker still waiting.
        BackgroundMerge merge(*doc);
        merge.OnWorker = [released, &ran] {
            released.wait();
            ++ran;
        };
        QObject::connect(&merge, &BackgroundMerge::ready, [&told] { ++told; });
        QObject::connect(&merge, &BackgroundMerge::failed, [&told] { ++told; });
        merge.start(file);
        EXPECT_TRUE(merge.isRunning());
    }
    // Let go only after the block: any earlier and the merge could finish while there was still
    // someone to tell.
    release.set_value();
    // Waits for the worker to end, so that it no longer touches ran when the test returns; false
    // would mean it was still busy after ten seconds.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    // Delivers whatever is still queued for this thread; without it, told could be 0 merely
    // because nothing had been delivered yet.
    QCoreApplication::processEvents();
    // Shows that the worker did pass the gate, so the silence checked next is not that of a merge
    // that never ran.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(told, 0);
}

} // namespace
