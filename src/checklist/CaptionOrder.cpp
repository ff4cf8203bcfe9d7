// The alphabetical order a group order keeps beside it (see
// ListItems::m_byCaption): placed into as the groups are, put in each new
// order of the groups where equal captions span both, and traded for the
// shown order when the list goes back to alphabetical order.
#include "checklist/ListItems.h"

#include <algorithm>

void ListItems::dropCaptionOrder() { m_byCaptionKept = false; }

void ListItems::markTwins(ListItem* a, ListItem* b)
{
    a->m_twin = true;
    b->m_twin = true;
}

// The kept caption order becomes the order shown, and the rows each item
// keeps for it its row: nothing is moved or numbered.
void ListItems::leaveForCaptionOrder()
{
    Q_ASSERT(m_byCaptionKept && m_displaced.empty() && m_byCaption.size() == m_items.size());
    m_items.swap(m_byCaption);
    m_rowSlot ^= 1;
    std::swap(m_shownRows, m_captionRows);
    m_byCaptionKept = false;
    m_orderMode = int(SortMode::Alphabetical);
    m_mergeAt = -1;
}

void ListItems::captionOrderRemove(ListItem* item)
{
    if (!m_byCaptionKept || item->m_row[m_rowSlot ^ 1] < 0)
        return;
    const int row = captionRowOf(item);
    m_byCaption.erase(m_byCaption.begin() + row);
    item->m_row[m_rowSlot ^ 1] = -1;
    shifted(m_captionRows, 1);
}

// The items, each in its place by now, put in their places in the caption
// order too: by caption, and among equal captions by row.
void ListItems::captionOrderTake(std::vector<ListItem*> items)
{
    for (ListItem* item : items)
        captionOrderRemove(item);
    const int slot = m_rowSlot ^ 1;
    for (ListItem* item : items) {
        const int row = item->Index();
        const auto at = std::partition_point(m_byCaption.begin(), m_byCaption.end(), [&](ListItem* const& x) {
            const int c = compareCaptionsOf(x, item);
            return c < 0 || (c == 0 && x->Index() < row);
        });
        if (at != m_byCaption.begin() && compareCaptionsOf(at[-1], item) == 0)
            markTwins(at[-1], item);
        if (at != m_byCaption.end() && compareCaptionsOf(*at, item) == 0)
            markTwins(*at, item);
        item->m_row[slot] = int(at - m_byCaption.begin());
        m_byCaption.insert(at, item);
        shifted(m_captionRows, 1);
    }
}

// Equal captions stand in the caption order as they stand in the list:
// after a regrouping, each run of them that spans both groups is put in
// the new groups' order. `twins` holds the items marked as twins, each as
// twinAt gives it: every item of such a run is marked, so runs are looked
// for only among neighbouring marked rows of both groups.
void ListItems::partitionTies(std::vector<int> twins, SortMode mode)
{
    if (!std::is_sorted(twins.begin(), twins.end()))
        std::sort(twins.begin(), twins.end());
    twins.erase(std::unique(twins.begin(), twins.end()), twins.end());
    const int slot = m_rowSlot ^ 1;
    const auto at = [this](int row) { return m_byCaption[std::size_t(row)]; };
    const auto first = [mode](const ListItem* x) { return groupOf(mode, x) == 0; };
    for (std::size_t i = 0; i < twins.size();) {
        // Rows [lo, hi) are marked, and neither of their neighbours is.
        bool firsts = twins[i] & 1, seconds = !firsts;
        std::size_t j = i + 1;
        for (; j < twins.size() && twins[j] >> 1 == (twins[j - 1] >> 1) + 1; ++j)
            (twins[j] & 1 ? firsts : seconds) = true;
        const int lo = twins[i] >> 1, hi = (twins[j - 1] >> 1) + 1;
        i = j;
        if (!firsts || !seconds)
            continue;
        for (int start = lo; start < hi;) {
            int end = start + 1;
            while (end < hi && compareCaptionsOf(at(end - 1), at(end)) == 0)
                ++end;
            const auto begin = m_byCaption.begin() + start;
            if (!std::is_partitioned(begin, begin + (end - start), first)) {
                std::stable_partition(begin, begin + (end - start), first);
                for (int row = start; row < end; ++row)
                    at(row)->m_row[slot] = row;
            }
            start = end;
        }
    }
}
