#pragma once
// Finding items by their captions (see CaptionMatcher.h) in the list's
// order: the next match from an item on, wrapping at the ends, and the count
// of matches; FindJob.h does both a slice at a time.
#include "checklist/CaptionMatcher.h"

class ListItems;

// The item found, and whether the search went past an end of the list and
// on from the other.
struct FindHit {
    int index = -1;
    bool wrapped = false;
};

// The first matching item from `from` on, forward or backward, each item
// looked at once, wrapping at the ends. `from` may be one past either end
// (Count() forward, -1 backward): the search then starts at the other end,
// and any hit counts as wrapped.
FindHit findItem(const ListItems& items, const CaptionMatcher& matcher, int from, bool forward);

// All the matching items, and how many of them stand before `index`.
struct MatchCount {
    int total = 0;
    int before = 0;
};
MatchCount countMatches(const ListItems& items, const CaptionMatcher& matcher, int index);

// The same over `count` captions given by textAt(i), in the list's order:
// the list's own or a copy of its captions read on another thread.
// ahead(i, end) is told each index scanned forward, to fetch what follows.
template <class TextAt, class Ahead>
FindHit findItemIn(int count, const TextAt& textAt, const CaptionMatcher& matcher, int from, bool forward,
                   const Ahead& ahead)
{
    if (count == 0 || matcher.isEmpty())
        return {};
    from = qBound(-1, from, count);
    const int start = forward ? (from == count ? 0 : qMax(from, 0)) : (from < 0 ? count - 1 : qMin(from, count - 1));
    const auto scan = [&](int begin, int end) -> int { // [begin, end) forward, (end, begin] backward
        if (forward) {
            for (int i = begin; i < end; ++i) {
                ahead(i, end);
                if (matcher.matches(textAt(i)))
                    return i;
            }
        } else {
            for (int i = begin; i > end; --i) {
                if (matcher.matches(textAt(i)))
                    return i;
            }
        }
        return -1;
    };
    int hit = forward ? scan(start, count) : scan(start, -1);
    if (hit < 0)
        hit = forward ? scan(0, start) : scan(count - 1, start);
    if (hit < 0)
        return {};
    return {hit, forward ? hit < from : hit > from};
}

template <class TextAt, class Ahead>
MatchCount countMatchesIn(int count, const TextAt& textAt, const CaptionMatcher& matcher, int index, const Ahead& ahead)
{
    MatchCount result;
    if (matcher.isEmpty())
        return result;
    const int split = qBound(0, index, count);
    for (int i = 0; i < count; ++i) {
        ahead(i, count);
        if (matcher.matches(textAt(i))) {
            ++result.total;
            result.before += i < split;
        }
    }
    return result;
}

// Whoever finds in a window finds a slice at a time: the job comes with the finder.
#include "checklist/FindJob.h"
