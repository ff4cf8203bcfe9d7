#pragma once
// Finding an item and counting the matches a slice at a time.
#include "checklist/CaptionMatcher.h"
#include "checklist/ItemFinder.h"

#include <QStringView>
#include <QtGlobal>

class ListItems;

// findItem and then countMatches for the item found, done a slice at a time,
// so that a million items never hold up the window for longer than a slice:
// the item is known as soon as the search reaches it, the count follows.
// A change to the list's items or captions between slices starts it over.
class FindJob {
public:
    FindJob() = default;
    FindJob(const CaptionMatcher& matcher, int from, bool forward);

    // Looks at up to `budget` more items; true once the search and the count are done.
    bool run(const ListItems& items, int budget);
    bool searched() const { return m_phase >= Counting; } // hit() is known
    bool done() const { return m_phase == Done; }
    FindHit hit() const { return m_hit; }
    MatchCount count() const { return m_count; }
    // What the job was made with.
    const CaptionMatcher& matcher() const { return m_matcher; }
    int from() const { return m_from; }
    bool forward() const { return m_forward; }

private:
    enum Phase { Searching, Counting, Done };
    void restart(const ListItems& items);
    CaptionMatcher m_matcher{QStringView(), Qt::CaseInsensitive};
    int m_from = 0;
    bool m_forward = true;
    Phase m_phase = Done;
    int m_size = -1;          // the list's count when the job started
    quint64 m_generation = 0; // and its captions' generation
    int m_start = 0;          // first item the search looks at
    int m_seen = 0;           // items looked at so far in this phase
    FindHit m_hit;
    MatchCount m_count;
};
