/*
 * Runs the shared search and count templates over a live list, reading captions through its items
 * and prefetching those that come next.
 */
#include "checklist/ItemFinder.h"

#include "checklist/ListItems.h"

FindHit findItem(const ListItems& items, const CaptionMatcher& matcher, int from, bool forward)
{
    return findItemIn(
        items.Count(), [&](int i) { return items.Item(i)->Text(); }, matcher, from, forward,
        [&](int i, int end) {
            prefetchItemsAhead(std::size_t(i), std::size_t(end), [&](std::size_t k) { return items.Item(int(k)); });
        });
}

MatchCount countMatches(const ListItems& items, const CaptionMatcher& matcher, int index)
{
    // An index outside the list is clamped: -1 leaves before at 0, and Count() makes it equal to
    // total.
    return countMatchesIn(
        items.Count(), [&](int i) { return items.Item(i)->Text(); }, matcher, index,
        [&](int i, int end) {
            prefetchItemsAhead(std::size_t(i), std::size_t(end), [&](std::size_t k) { return items.Item(int(k)); });
        });
}
