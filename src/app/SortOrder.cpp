#include "SortOrder.h"

#include <algorithm>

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
    // The shorter caption comes first, even when the longer goes on with a NUL.
    return na < nb ? -std::max(1, folded(pb[n])) : std::max(1, folded(pa[n]));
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

SortKey captionSortKey(const QString& caption)
{
    // The folded characters as bytes that sort the same way: a character
    // below 0xFF is its own byte, any other is 0xFF and its two bytes. A
    // caption's end counts as 0. The first 32 bytes make the key.
    unsigned char bytes[32] = {};
    int used = 0;
    const char16_t* p = reinterpret_cast<const char16_t*>(caption.constData());
    const qsizetype n = caption.size();
    qsizetype i = 0;
    bool whole = true;
    for (; i < n && used < 32; ++i) {
        const int c = folded(p[i]);
        if (c < 0xFF) {
            bytes[used++] = static_cast<unsigned char>(c);
        } else {
            for (int b : {0xFF, c >> 8, c & 0xFF}) {
                if (used < 32)
                    bytes[used++] = static_cast<unsigned char>(b);
                else
                    whole = false;
            }
        }
    }
    SortKey key;
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 8; ++b)
            key.k[w] = (key.k[w] << 8) | bytes[w * 8 + b];
    // Whole captions only; a NUL inside would read as the caption's end.
    key.exact = whole && i == n && !caption.contains(QChar(0));
    return key;
}

SortKey sortKey(SortMode mode, bool presorting, const SortKey& captionKey, bool checked)
{
    if (presorting || mode == SortMode::Alphabetical)
        return captionKey;
    const bool first = mode == SortMode::CheckedFirst ? checked : !checked;
    SortKey key;
    key.k[0] = first ? 0 : 1;
    key.exact = true;
    return key;
}

SortKey sortKey(SortMode mode, bool presorting, const QString& caption, bool checked)
{
    const bool byCaption = presorting || mode == SortMode::Alphabetical;
    return sortKey(mode, presorting, byCaption ? captionSortKey(caption) : SortKey{}, checked);
}
