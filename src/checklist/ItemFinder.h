#pragma once
// Finding items by their captions: a text anywhere in a caption (the find
// bar) or at its start (typing in the list), with or without regard to
// letter case. Accents count as typed: "e" does not find "é". The scan reads
// the packed captions where they lie, Latin-1 or UTF-16, and allocates
// nothing per item, so a million items take a walk through memory.
#include <QAnyStringView>
#include <QStringView>
#include <array>
#include <string>

class ListItems;

class CaptionMatcher {
public:
    enum Mode { Contains, StartsWith };
    CaptionMatcher(QStringView text, Qt::CaseSensitivity cs, Mode mode = Contains);

    // An empty text matches nothing: there is nothing to find.
    bool isEmpty() const { return m_text.empty(); }
    bool matches(QAnyStringView caption) const;

private:
    bool matchesLatin1(const uchar* s, qsizetype n) const;
    bool matchesUtf16(const char16_t* s, qsizetype n) const;
    char32_t fold(char32_t c) const;

    std::u32string m_text; // code points, folded when case does not count
    Qt::CaseSensitivity m_cs;
    Mode m_mode;
    // A Latin-1 caption's byte as it compares (folded or not), and whether
    // it can begin a match. False throughout when the text holds a code
    // point no Latin-1 character becomes: no Latin-1 caption can match.
    std::array<char32_t, 256> m_latin1{};
    std::array<bool, 256> m_first{};
};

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

private:
    enum Phase { Searching, Counting, Done };
    void restart(const ListItems& items);
    CaptionMatcher m_matcher{QStringView(), Qt::CaseInsensitive};
    int m_from = 0;
    bool m_forward = true;
    Phase m_phase = Done;
    int m_size = -1;           // the list's count when the job started
    quint64 m_generation = 0;  // and its captions' generation
    int m_start = 0;           // first item the search looks at
    int m_seen = 0;            // items looked at so far in this phase
    FindHit m_hit;
    MatchCount m_count;
};
