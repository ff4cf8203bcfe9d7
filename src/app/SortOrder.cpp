#include "SortOrder.h"

namespace {
inline int folded(char16_t c) { return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c; }
} // namespace

int compareCaptions(const QString& a, const QString& b)
{
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype na = a.size(), nb = b.size();
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0; i < n; ++i) {
        const int d = folded(pa[i]) - folded(pb[i]);
        if (d != 0)
            return d;
    }
    if (na == nb)
        return 0;
    return na < nb ? -folded(pb[n]) : folded(pa[n]);
}

int compareItems(SortMode mode, bool presorting, const QString& captionA, bool checkedA,
                 const QString& captionB, bool checkedB)
{
    if (presorting || mode == SortMode::Alphabetical)
        return compareCaptions(captionA, captionB);
    if (mode == SortMode::CheckedFirst)
        return int(checkedB) - int(checkedA);
    return int(checkedA) - int(checkedB);
}
