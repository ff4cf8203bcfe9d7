#include "checklist/ItemFinder.h"

#include "checklist/ListItems.h"

FindHit findItem(const ListItems& items, const CaptionMatcher& matcher, int from, bool forward)
{
    const int count = items.Count();
    if (count == 0 || matcher.isEmpty())
        return {};
    from = qBound(-1, from, count);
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
    int hit = forward ? scan(start, count) : scan(start, -1);
    if (hit < 0)
        hit = forward ? scan(0, start) : scan(count - 1, start);
    if (hit < 0)
        return {};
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
