/*
 * Searches list captions for a text, either in one go or in slices. The matcher folds the searched
 * text once into code points and prepares byte tables, so each caption is compared in the form it
 * is stored in, Latin-1 by table lookup and UTF-16 by decoding. The one-go search and the sliced
 * job apply the same start and wrap rules, which must stay in step. The job runs through two
 * phases, search and then count, and keeps its position between calls.
 */
#include "checklist/ItemFinder.h"

#include "checklist/ListItems.h"

#include <QChar>
#include <type_traits>

namespace {
// The code point at `i`, and `i` moved past it. A surrogate without its
// other half is taken as it is, in the text and in captions alike.
inline char32_t nextCodePoint(const char16_t* s, qsizetype n, qsizetype& i)
{
    const char16_t c = s[i++];
    if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(s[i]))
        return QChar::surrogateToUcs4(c, s[i++]);
    return c;
}
} // namespace

CaptionMatcher::CaptionMatcher(QStringView text, Qt::CaseSensitivity cs, Mode mode) : m_cs(cs), m_mode(mode)
{
    m_text.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size();)
        m_text.push_back(fold(nextCodePoint(text.utf16(), text.size(), i)));
    // Tested through the fold rather than by value: without regard to case the Latin-1 micro sign,
    // U+00B5, folds to U+03BC, so a searched Greek mu can match a Latin-1 caption. One code point
    // that no byte folds to, such as U+20AC, rules out every Latin-1 caption.
    bool latin1Can = true;
    for (char32_t t : m_text) {
        bool found = false;
        for (int b = 0; b < 256 && !found; ++b)
            found = fold(char32_t(b)) == t;
        latin1Can = latin1Can && found;
    }
    for (int b = 0; b < 256; ++b) {
        m_latin1[std::size_t(b)] = fold(char32_t(b));
        m_first[std::size_t(b)] = latin1Can && !m_text.empty() && m_latin1[std::size_t(b)] == m_text.front();
    }
}

char32_t CaptionMatcher::fold(char32_t c) const { return m_cs == Qt::CaseSensitive ? c : QChar::toCaseFolded(c); }

bool CaptionMatcher::matches(QAnyStringView caption) const
{
    // Needed before the comparisons, which read the first code point of the text unasked.
    if (m_text.empty())
        return false;
    return caption.visit([this](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QLatin1StringView>)
            return matchesLatin1(reinterpret_cast<const uchar*>(view.data()), view.size());
        else if constexpr (std::is_same_v<View, QStringView>)
            return matchesUtf16(view.utf16(), view.size());
        else // UTF-8: captions are never kept so
            return matches(QAnyStringView(view.toString()));
    });
}

bool CaptionMatcher::matchesLatin1(const uchar* s, qsizetype n) const
{
    // A Latin-1 character is one code point: lengths compare directly.
    const auto m = qsizetype(m_text.size());
    // The last position where the text still fits. With 3 characters sought in 5 it is 2, or 0 for
    // StartsWith; in a caption of 2 it is -1 and the loop never runs.
    const qsizetype last = m_mode == StartsWith ? qMin<qsizetype>(0, n - m) : n - m;
    for (qsizetype i = 0; i <= last; ++i) {
        if (!m_first[s[i]])
            continue;
        // The table has already settled the first character, and i <= last keeps i + k inside the
        // caption.
        qsizetype k = 1;
        while (k < m && m_latin1[s[i + k]] == m_text[std::size_t(k)])
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

bool CaptionMatcher::matchesUtf16(const char16_t* s, qsizetype n) const
{
    const auto next = [s, n](qsizetype& i) { return nextCodePoint(s, n, i); };
    const char32_t first = m_text.front();
    for (qsizetype start = 0; start < n;) {
        qsizetype i = start;
        if (fold(next(i)) == first) {
            std::size_t k = 1;
            qsizetype j = i;
            while (k < m_text.size() && j < n && fold(next(j)) == m_text[k])
                ++k;
            if (k == m_text.size())
                return true;
        }
        if (m_mode == StartsWith)
            return false;
        // Moves on by a whole code point, so no attempt begins in the middle of a surrogate pair.
        start = i;
    }
    return false;
}

FindHit findItem(const ListItems& items, const CaptionMatcher& matcher, int from, bool forward)
{
    const int count = items.Count();
    if (count == 0 || matcher.isEmpty())
        return {};
    from = qBound(-1, from, count);
    // One past the end in the search direction starts at the opposite end; one past the other end
    // is pulled in to the nearest item.
    const int start = forward ? (from == count ? 0 : qMax(from, 0)) : (from < 0 ? count - 1 : qMin(from, count - 1));
    const auto scan = [&](int begin, int end) -> int { // [begin, end) forward, (end, begin] backward
        if (forward) {
            for (int i = begin; i < end; ++i) {
                prefetchItemsAhead(std::size_t(i), std::size_t(end), [&](std::size_t k) { return items.Item(int(k)); });
                if (matcher.matches(items.Item(i)->Text()))
                    return i;
            }
        } else {
            for (int i = begin; i > end; --i) {
                if (matcher.matches(items.Item(i)->Text()))
                    return i;
            }
        }
        return -1;
    };
    // The second scan takes just the items the first left out, up to but excluding start.
    int hit = forward ? scan(start, count) : scan(start, -1);
    if (hit < 0)
        hit = forward ? scan(0, start) : scan(count - 1, start);
    if (hit < 0)
        return {};
    // Compared with `from`, not start: forward from Count(), start is 0 but every index is below
    // `from`, so any hit is wrapped.
    return {hit, forward ? hit < from : hit > from};
}

MatchCount countMatches(const ListItems& items, const CaptionMatcher& matcher, int index)
{
    MatchCount result;
    if (matcher.isEmpty())
        return result;
    const int count = items.Count();
    const int split = qBound(0, index, count);
    for (int i = 0; i < count; ++i) {
        prefetchItemsAhead(std::size_t(i), std::size_t(count), [&](std::size_t k) { return items.Item(int(k)); });
        if (matcher.matches(items.Item(i)->Text())) {
            ++result.total;
            result.before += i < split;
        }
    }
    return result;
}

// The size is still -1 here, which differs from the list's count, so the first run() goes through
// restart().
FindJob::FindJob(const CaptionMatcher& matcher, int from, bool forward)
    : m_matcher(matcher), m_from(from), m_forward(forward), m_phase(Searching)
{
}

void FindJob::restart(const ListItems& items)
{
    m_size = items.Count();
    m_generation = items.CaptionGeneration();
    m_phase = Searching;
    m_seen = 0;
    m_hit = {};
    m_count = {};
    const int from = qBound(-1, m_from, m_size);
    m_start = m_forward ? (from == m_size ? 0 : qMax(from, 0)) : (from < 0 ? m_size - 1 : qMin(from, m_size - 1));
    // With an empty list the index arithmetic in run() would divide by zero.
    if (m_size == 0 || m_matcher.isEmpty())
        m_phase = Done;
}

bool FindJob::run(const ListItems& items, int budget)
{
    if (m_phase != Done && (m_size != items.Count() || m_generation != items.CaptionGeneration()))
        restart(items);
    const auto itemAt = [&](std::size_t k) { return items.Item(int(k)); };
    // The index of the n-th item looked at: from the start on, round past the end.
    const auto searched = [&](std::size_t n) {
        // Backward the remainder can be negative: size 10, start 2, n = 5 gives -3, and adding 10
        // makes it 7.
        return m_forward ? (m_start + int(n)) % m_size : ((m_start - int(n)) % m_size + m_size) % m_size;
    };
    const auto searchedItem = [&](std::size_t n) { return items.Item(searched(n)); };
    while (m_phase == Searching && budget > 0) {
        prefetchItemsAhead(std::size_t(m_seen), std::size_t(m_size), searchedItem);
        const int i = searched(std::size_t(m_seen));
        ++m_seen;
        --budget;
        if (m_matcher.matches(items.Item(i)->Text())) {
            const int from = qBound(-1, m_from, m_size);
            m_hit = {i, m_forward ? i < from : i > from};
            // Counting begins in the same call with what is left of the budget: a hit on the 7th
            // item of a budget of 30 leaves 23, so items 0 to 22 are counted.
            m_phase = Counting;
            m_seen = 0;
        } else if (m_seen == m_size) {
            m_phase = Done; // nothing matches
        }
    }
    if (m_phase == Counting && budget > 0) {
        // Added in 64 bits, as a very large budget would overflow an int.
        const int end = int(qMin<qint64>(m_size, qint64(m_seen) + budget));
        for (int i = m_seen; i < end; ++i) {
            prefetchItemsAhead(std::size_t(i), std::size_t(end), itemAt);
            if (m_matcher.matches(items.Item(i)->Text())) {
                ++m_count.total;
                m_count.before += i < m_hit.index;
            }
        }
        m_seen = end;
        if (m_seen == m_size)
            m_phase = Done;
    }
    return m_phase == Done;
}
