#include "checklist/SortOrder.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {
inline int folded(char16_t c) { return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c; }

// The code units of a Latin-1 or UTF-16 caption, one by one.
inline char16_t unit(QLatin1StringView s, qsizetype i) { return char16_t(uchar(s.data()[i])); }
inline char16_t unit(QStringView s, qsizetype i) { return s.utf16()[i]; }

// Calls f with the caption as Latin-1 or UTF-16; UTF-8 is decoded first.
template <typename F>
decltype(auto) withUnits(QAnyStringView caption, F&& f)
{
    return caption.visit([&f](auto view) -> decltype(auto) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>) {
            const QString text = view.toString();
            return f(QStringView(text));
        } else {
            return f(view);
        }
    });
}

template <typename A, typename B>
int compareUnits(A a, B b)
{
    const qsizetype na = a.size(), nb = b.size();
    const qsizetype n = std::min(na, nb);
    qsizetype i = 0;
    if constexpr (std::is_same_v<A, QLatin1StringView> && std::is_same_v<B, QLatin1StringView>) {
        // Neighbours in a sorted list share long prefixes: equal bytes are
        // equal characters, passed over eight at a time.
        const char* pa = a.data();
        const char* pb = b.data();
        for (;;) {
            while (n - i >= 8 && std::memcmp(pa + i, pb + i, 8) == 0)
                i += 8;
            while (i < n && pa[i] == pb[i])
                ++i;
            if (i == n)
                break;
            const int d = folded(unit(a, i)) - folded(unit(b, i));
            if (d != 0)
                return d;
            ++i;
        }
    }
    for (; i < n; ++i) {
        const int d = folded(unit(a, i)) - folded(unit(b, i));
        if (d != 0)
            return d;
    }
    if (na == nb)
        return 0;
    // The shorter caption comes first, even when the longer goes on with a NUL.
    return na < nb ? -std::max(1, folded(unit(b, n))) : std::max(1, folded(unit(a, n)));
}

constexpr quint64 kEveryByte = 0x0101010101010101u;
constexpr quint64 kHighBits = 0x8080808080808080u;

// Whether any byte of the word is 0.
inline bool hasZeroByte(quint64 v) { return ((v - kEveryByte) & ~v & kHighBits) != 0; }

// The bytes [from, from + 8) of a Latin-1 text, the first in the highest
// byte, zeros past its end.
inline quint64 latin1Word(const uchar* p, qsizetype n, qsizetype from)
{
    uchar buffer[8] = {};
    if (n - from >= 8)
        std::memcpy(buffer, p + from, 8); // a word's load, not a call
    else
        std::memcpy(buffer, p + from, std::size_t(n - from));
    return qFromBigEndian<quint64>(buffer);
}

// folded() on each byte: a to z become A to Z.
inline quint64 foldedWord(quint64 v)
{
    const quint64 low = v & ~kHighBits;
    // High bit set where a byte below 0x80 is at least 'a', and where it is above 'z'.
    const quint64 fromA = (low + (0x80 - 'a') * kEveryByte) & ~v & kHighBits;
    const quint64 aboveZ = (low + (0x80 - 'z' - 1) * kEveryByte) & kHighBits;
    return v - ((fromA & ~aboveZ) >> 2);
}

template <typename S>
SortKey keyOfUnits(S caption, int word)
{
    if constexpr (std::is_same_v<S, QLatin1StringView>) {
        // Where no character before the word's end is 0xFF, every character
        // is one byte of the key: the word is the caption's bytes there,
        // folded eight at a time.
        const qsizetype to = 8 * qsizetype(word) + 8, n = caption.size();
        const auto* p = reinterpret_cast<const uchar*>(caption.data());
        bool plain = true, nul = false;
        quint64 bytes = 0;
        for (qsizetype from = 0; from < to && from < n; from += 8) {
            bytes = latin1Word(p, n, from);
            const qsizetype have = std::min<qsizetype>(n - from, 8);
            // Past the caption's end the word holds zeros, which are no NULs of it.
            const quint64 beyond = have == 8 ? 0 : ~quint64(0) >> (8 * have);
            plain &= !hasZeroByte(~bytes);
            nul |= hasZeroByte(bytes | beyond);
        }
        if (plain) {
            SortKey key;
            key.bits = n > to - 8 ? foldedWord(bytes) : 0;
            key.exact = n <= to && !nul;
            return key;
        }
    }
    // The folded characters as bytes that sort the same way: a character
    // below 0xFF is its own byte, any other is 0xFF and its two bytes. A
    // caption's end counts as 0. The word holds the bytes [8 * word, 8 * word + 8).
    SortKey key;
    const int from = 8 * word, to = from + 8;
    int used = 0; // bytes of the caption so far
    const auto put = [&](unsigned byte) {
        if (used >= from && used < to)
            key.bits |= quint64(byte) << (56 - 8 * (used - from));
        ++used;
    };
    const qsizetype n = caption.size();
    qsizetype i = 0;
    bool nul = false;
    for (; i < n && used < to; ++i) {
        const int c = folded(unit(caption, i));
        nul |= c == 0;
        if (c < 0xFF) {
            put(unsigned(c));
        } else {
            put(0xFF);
            put(unsigned(c) >> 8);
            put(unsigned(c) & 0xFF);
        }
    }
    // Exact when the caption ends within the words up to this one, with no
    // byte cut off; a NUL inside would read as the caption's end.
    key.exact = used <= to && i == n && !nul;
    return key;
}
} // namespace

int compareCaptions(QAnyStringView a, QAnyStringView b)
{
    return withUnits(a, [&b](auto ua) { return withUnits(b, [ua](auto ub) { return compareUnits(ua, ub); }); });
}

int compareItems(SortMode mode, bool presorting, QAnyStringView captionA, bool checkedA, QAnyStringView captionB,
                 bool checkedB)
{
    if (presorting || mode == SortMode::Alphabetical)
        return compareCaptions(captionA, captionB);
    if (mode == SortMode::CheckedFirst)
        return int(checkedB) - int(checkedA);
    return int(checkedA) - int(checkedB);
}

SortKey captionSortKey(QAnyStringView caption, int word)
{
    return withUnits(caption, [word](auto units) { return keyOfUnits(units, word); });
}

SortKey sortKey(SortMode mode, bool presorting, const SortKey& captionKey, bool checked, int word)
{
    if (presorting || mode == SortMode::Alphabetical)
        return captionKey;
    if (word > 0) // the check mark alone decides
        return SortKey{0, true};
    const bool first = mode == SortMode::CheckedFirst ? checked : !checked;
    return SortKey{first ? 0u : 1u, true};
}

SortKey sortKey(SortMode mode, bool presorting, QAnyStringView caption, bool checked, int word)
{
    if (presorting || mode == SortMode::Alphabetical)
        return captionSortKey(caption, word);
    return sortKey(mode, presorting, SortKey{}, checked, word);
}
