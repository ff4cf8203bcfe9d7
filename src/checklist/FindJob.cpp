/*
 * Searches for the first match and then counts them all, looking at no more than budget items per
 * run. Each run carries on from m_phase and m_seen, and restart resets both when the list's size
 * or caption generation has changed. Budget the search leaves over goes straight to the count.
 */
#include "checklist/FindJob.h"

#include "checklist/ListItems.h"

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
    if (m_size == 0 || m_matcher.isEmpty())
        m_phase = Done;
}

bool FindJob::run(const ListItems& items, int budget)
{
    // m_size starts at -1, so a new search restarts on its first run; a finished job keeps its
    // result even when the list changes.
    if (m_phase != Done && (m_size != items.Count() || m_generation != items.CaptionGeneration()))
        restart(items);
    const auto itemAt = [&](std::size_t k) { return items.Item(int(k)); };
    // The index of the n-th item looked at: from the start on, round past the end.
    const auto searched = [&](std::size_t n) {
        // The remainder of a negative number is negative, hence the second step: of 5 items,
        // backward from 1, n = 3 gives -2, then 3.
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
            // Forward from 3, a hit at 1 has wrapped, since 1 < 3.
            m_hit = {i, m_forward ? i < from : i > from};
            m_phase = Counting;
            m_seen = 0;
        } else if (m_seen == m_size) {
            m_phase = Done; // nothing matches
        }
    }
    if (m_phase == Counting && budget > 0) {
        // Added in 64 bits, as a large budget could overflow an int.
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
