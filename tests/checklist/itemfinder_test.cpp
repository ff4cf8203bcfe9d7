// Finding items by caption: the search through the list in its order,
// wrapping at the ends, the count of matches, and both a slice at a time.
#include "checklist/ItemFinder.h"
#include "checklist/ListItems.h"

#include <gtest/gtest.h>

namespace {

constexpr auto CI = Qt::CaseInsensitive;
constexpr auto CS = Qt::CaseSensitive;

class ItemFinderList : public ::testing::Test {
protected:
    // Appends in the order given, so on an empty list a caption's position in the argument is its
    // index, which the tests rely on.
    void fill(const QStringList& captions)
    {
        for (const QString& caption : captions)
            items.Add()->setCaption(caption);
    }
    ListItems items;
};

TEST_F(ItemFinderList, FindsForwardAndBackwardWrappingOnce)
{
    // 1, 3 and 4 match "pass"; the ✓ keeps item 3 in UTF-16.
    fill({"milk", "Passport", "bread", "passé ✓", "bypass", "eggs"});
    const CaptionMatcher pass(u"pass", CI);
    // The item at from is looked at first, in either direction: from 1 forward finds item 1
    // unwrapped. From 5 forward, "eggs" fails and the search goes round to item 1, so wrapped is
    // true. 6 is one past the end and -1 one before the start; going outward from there wraps at
    // once, giving 1 and 4.
    struct Case {
        int from;
        bool forward;
        FindHit expected;
    } cases[] = {
        {0, true, {1, false}},  {1, true, {1, false}},  {2, true, {3, false}},  {5, true, {1, true}},
        {6, true, {1, true}},   {5, false, {4, false}}, {4, false, {4, false}}, {0, false, {4, true}},
        {-1, false, {4, true}}, {2, false, {1, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.forward ? " forward" : " backward"));
        const FindHit hit = findItem(items, pass, c.from, c.forward);
        EXPECT_EQ(hit.index, c.expected.index);
        EXPECT_EQ(hit.wrapped, c.expected.wrapped);
    }
    EXPECT_EQ(findItem(items, CaptionMatcher(u"visa", CI), 0, true).index, -1);
    EXPECT_EQ(findItem(items, CaptionMatcher(u"", CI), 0, true).index, -1);
    EXPECT_EQ(findItem(ListItems(), pass, 0, true).index, -1);
}

TEST_F(ItemFinderList, CountsMatchesAndThoseBeforeAnItem)
{
    fill({"milk", "Passport", "bread", "passé ✓", "bypass", "eggs"});
    const CaptionMatcher pass(u"pass", CI);
    EXPECT_EQ(countMatches(items, pass, 0).total, 3);
    // Only matches at lower indexes count as before, not the item itself: with matches at 1, 3 and
    // 4, item 4 has 2 before it.
    EXPECT_EQ(countMatches(items, pass, 1).before, 0);
    EXPECT_EQ(countMatches(items, pass, 3).before, 1);
    EXPECT_EQ(countMatches(items, pass, 4).before, 2);
    EXPECT_EQ(countMatches(items, CaptionMatcher(u"PASS", CS), 4).total, 0);
    EXPECT_EQ(countMatches(items, CaptionMatcher(u"Pass", CS), 4).total, 1);
}

// A slice at a time, the job finds and counts what the whole scans do.
TEST_F(ItemFinderList, AJobInSlicesFindsAndCountsAsTheWholeScans)
{
    fill({"milk", "Passport", "bread", "passé ✓", "bypass", "eggs", "pass"});
    for (const char16_t* text : {u"pass", u"visa", u"eggs"}) {
        const CaptionMatcher matcher(QStringView(text), CI);
        for (int from = -1; from <= items.Count(); ++from) {
            for (bool forward : {true, false}) {
                const FindHit expected = findItem(items, matcher, from, forward);
                for (int budget : {1, 2, 5, 100}) {
                    SCOPED_TRACE(testing::Message()
                                 << QString::fromUtf16(text).toStdString() << " from " << from
                                 << (forward ? " forward" : " backward") << ", slices of " << budget);
                    FindJob job(matcher, from, forward);
                    int slices = 0;
                    while (!job.run(items, budget))
                        ASSERT_LT(++slices, 100);
                    EXPECT_EQ(job.hit().index, expected.index);
                    EXPECT_EQ(job.hit().wrapped, expected.wrapped);
                    const MatchCount count = expected.index < 0 ? MatchCount{}
                                                                : countMatches(items, matcher, expected.index);
                    EXPECT_EQ(job.count().total, count.total);
                    EXPECT_EQ(job.count().before, count.before);
                }
            }
        }
    }
}

// A caption set between slices: the job starts over on the list as it is now.
TEST_F(ItemFinderList, AJobStartsOverWhenTheListChanges)
{
    fill({"a pass", "b", "c", "d pass"});
    FindJob job(CaptionMatcher(u"pass", CI), 1, true);
    EXPECT_FALSE(job.run(items, 1)); // looked at "b" only
    items.Item(2)->setCaption(QStringLiteral("c pass"));
    while (!job.run(items, 1)) {
    }
    EXPECT_EQ(job.hit().index, 2);
    // The matches are now at 0, 2 and 3, and only item 0 comes before the hit at 2.
    EXPECT_EQ(job.count().total, 3);
    EXPECT_EQ(job.count().before, 1);
}

// The search goes in the order the list shows, not the order items were added.
TEST_F(ItemFinderList, FollowsTheListsOrderAfterASort)
{
    // Every caption matches, so the hit depends on the order alone: the sort puts "a pass" at
    // index 0, where "c pass" was.
    fill({"c pass", "a pass", "b pass"});
    items.Sort([](const ListItem* a, const ListItem* b) { return a->Caption().compare(b->Caption()); });
    const CaptionMatcher pass(u"pass", CI);
    FindHit hit = findItem(items, pass, 0, true);
    EXPECT_EQ(items.Item(hit.index)->Caption(), "a pass");
    // The search includes its starting index, so the + 1 is what moves it past the item just
    // found.
    hit = findItem(items, pass, hit.index + 1, true);
    EXPECT_EQ(items.Item(hit.index)->Caption(), "b pass");
}

} // namespace
