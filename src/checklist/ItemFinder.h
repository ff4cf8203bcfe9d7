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

// Whoever finds in a window finds a slice at a time: the job comes with the finder.
#include "checklist/FindJob.h"
