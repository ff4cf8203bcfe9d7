// Finding and counting on a worker: the outcome is that of the list as it
// is when it comes back, whatever changed while the worker read the copy,
// and only the last search started has one.
#include "FindGate.h"
#include "checklist/BackgroundFind.h"
#include "checklist/ListItems.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr auto CI = Qt::CaseInsensitive;

class BackgroundFindList : public ::testing::Test {
protected:
    void fill(const QStringList& captions)
    {
        for (const QString& caption : captions)
            items.Add()->setCaption(caption);
    }
    // Runs the event loop until the search is over; its finished() signals are counted.
    bool finish()
    {
        const QDeadlineTimer deadline(10'000);
        while (find.running() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Whatever the workers still post comes in too.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        return !find.running();
    }
    void SetUp() override
    {
        QObject::connect(&find, &BackgroundFind::finished, [this] { ++finished; });
    }
    ListItems items;
    BackgroundFind find{&items};
    int finished = 0;
};

// Each change is made while the worker holds a copy of the list as it was:
// that outcome is dropped and the list is searched again as it is now.
TEST_F(BackgroundFindList, AListChangedWhileTheWorkerSearchesIsSearchedAgain)
{
    struct Case {
        const char* name;
        std::function<void(ListItems&)> change;
    };
    const Case cases[] = {
        {"a caption set", [](ListItems& list) { list.Item(1)->setCaption(QStringLiteral("b pass")); }},
        {"an item deleted", [](ListItems& list) { list.Delete(3); }},
        {"an item added", [](ListItems& list) { list.Add()->setCaption(QStringLiteral("f pass")); }},
        {"sorted the other way round",
         [](ListItems& list) {
             list.Sort([](const ListItem* a, const ListItem* b) { return b->Caption().compare(a->Caption()); });
         }},
        {"cleared", [](ListItems& list) { list.Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        items.Clear();
        finished = 0;
        fill({"a", "b", "c", "d pass", "e pass"});
        const CaptionMatcher pass(u"pass", CI);
        FindGate gate;
        find.start(pass, 1, true, true);
        ASSERT_TRUE(find.running());
        ASSERT_TRUE(gate.arrived(1));
        c.change(items);
        gate.open();
        ASSERT_TRUE(finish());
        EXPECT_EQ(gate.count(), 2) << "the changed list is searched once more";
        EXPECT_EQ(finished, 1);
        const FindHit expected = findItem(items, pass, 1, true);
        EXPECT_EQ(find.hit().index, expected.index);
        EXPECT_EQ(find.hit().wrapped, expected.wrapped);
        const MatchCount count = expected.index < 0 ? MatchCount{} : countMatches(items, pass, expected.index);
        EXPECT_EQ(find.count().total, count.total);
        EXPECT_EQ(find.count().before, count.before);
    }
}

// A second search started before the first comes back replaces it: only
// its outcome is taken, once, even when the first worker ends last.
TEST_F(BackgroundFindList, ASecondSearchReplacesTheFirst)
{
    fill({"milk", "Passport", "bread", "eggs", "bypass", "eggs again"});
    FindGate gate;
    find.start(CaptionMatcher(u"pass", CI), 0, true, true);
    ASSERT_TRUE(gate.arrived(1));
    find.start(CaptionMatcher(u"eggs", CI), 5, false, true);
    ASSERT_TRUE(gate.arrived(2));
    gate.open();
    ASSERT_TRUE(finish());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(find.hit().index, 5);
    EXPECT_FALSE(find.hit().wrapped);
    EXPECT_EQ(find.count().total, 2);
    EXPECT_EQ(find.count().before, 1);
}

// Cancelled, a search tells nothing; the copy the worker reads stays valid
// though the list lets go of every caption meanwhile.
TEST_F(BackgroundFindList, ACancelledSearchTellsNothing)
{
    fill({"a pass", "b pass"});
    FindGate gate;
    find.start(CaptionMatcher(u"b pass", CI), 0, true, false);
    ASSERT_TRUE(gate.arrived(1));
    find.cancel();
    items.Clear();
    gate.open();
    ASSERT_TRUE(finish());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(gate.count(), 1);
}

// Searches one after another on a list that stays as it is read the same
// copy; what they find is what findItem finds, without a count unless asked.
TEST_F(BackgroundFindList, FindsAsFindItemDoes)
{
    fill({"milk", "Passport", "bread", "passé ✓", "bypass", "eggs"});
    const CaptionMatcher pass(u"pass", CI);
    for (int from = -1; from <= items.Count(); ++from) {
        for (bool forward : {true, false}) {
            SCOPED_TRACE(testing::Message() << "from " << from << (forward ? " forward" : " backward"));
            finished = 0;
            find.start(pass, from, forward, false);
            ASSERT_TRUE(finish());
            EXPECT_EQ(finished, 1);
            const FindHit expected = findItem(items, pass, from, forward);
            EXPECT_EQ(find.hit().index, expected.index);
            EXPECT_EQ(find.hit().wrapped, expected.wrapped);
            EXPECT_EQ(find.count().total, 0);
        }
    }
}

} // namespace
