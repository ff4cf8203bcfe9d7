#include "checklist/CaptionFilter.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <new>
#include <type_traits>

namespace {

// The first set of bits: 2 MiB, of which a million captions leave 88%
// clear. Each caption sets two bits: with an eighth of them set about one
// text in 70 finds both set and has the captions walked, where one bit
// would send one in 17.
constexpr int kFirstLog2 = 24;
// Two bits of a 64-bit hash each: up to 2^32 bits (512 MiB) a set.
constexpr int kLastLog2 = 32;

// A code unit as a case-insensitive comparison sees it. Halves of a
// surrogate pair all look alike: the pair folds as one character, which
// one half alone cannot show.
inline char16_t folded(char16_t c)
{
    if (c < 128)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
    if (QChar::isSurrogate(c))
        return u'\xd800';
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

template <typename View>
std::uint64_t keyOf(View view)
{
    const qsizetype n = view.size();
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ std::uint64_t(n);
    const auto take = [&](qsizetype i) {
        char16_t c;
        if constexpr (std::is_same_v<View, QLatin1StringView>)
            c = char16_t(static_cast<unsigned char>(view.data()[i]));
        else
            c = view.utf16()[i];
        h = (h ^ folded(c)) * 0x100000001b3ull;
    };
    for (qsizetype i = 0; i < n; ++i)
        take(i);
    // Spreads the bits (splitmix64's finish), so the top ones pick the mark.
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return h;
}

} // namespace

std::uint64_t CaptionFilter::keyOf(QAnyStringView caption)
{
    return caption.visit([](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QUtf8StringView>) {
            const QString text = view.toString();
            return ::keyOf(QStringView(text));
        } else {
            return ::keyOf(view);
        }
    });
}

// Bit `which` (0 or 1) of a set of 2^log2 bits: the hash's top bits, then
// the ones below them.
std::uint32_t CaptionFilter::bitOf(std::uint64_t key, int log2, int which)
{
    const std::uint64_t mask = (std::uint64_t(1) << log2) - 1;
    return std::uint32_t((key >> (64 - (which + 1) * log2)) & mask);
}

void CaptionFilter::addLayer(int log2)
{
    // calloc: a large set comes straight from the kernel, zeroed a page at
    // a time as its bits are first set.
    Layer layer;
    const std::size_t words = std::size_t(1) << (log2 - 6);
    layer.words.reset(static_cast<std::uint64_t*>(std::calloc(words, sizeof(std::uint64_t))));
    if (!layer.words)
        throw std::bad_alloc();
    layer.log2 = log2;
    m_layers.push_back(std::move(layer));
}

void CaptionFilter::add(QAnyStringView caption)
{
    if (m_layers.empty())
        addLayer(kFirstLog2);
    else if (const Layer& last = m_layers.back(); last.set > (std::size_t(1) << last.log2) / 8)
        addLayer(std::min(last.log2 + 2, kLastLog2));
    Layer& layer = m_layers.back();
    const std::uint64_t key = keyOf(caption);
    for (int which = 0; which < 2; ++which) {
        const std::uint32_t bit = bitOf(key, layer.log2, which);
        std::uint64_t& word = layer.words[bit >> 6];
        const std::uint64_t mark = std::uint64_t(1) << (bit & 63);
        layer.set += (word & mark) ? 0 : 1;
        word |= mark;
    }
    ++m_added;
}

bool CaptionFilter::mayHold(QAnyStringView caption) const
{
    if (m_layers.empty())
        return false;
    const std::uint64_t key = keyOf(caption);
    for (const Layer& layer : m_layers) {
        bool both = true;
        for (int which = 0; which < 2 && both; ++which) {
            const std::uint32_t bit = bitOf(key, layer.log2, which);
            both = (layer.words[bit >> 6] >> (bit & 63)) & 1;
        }
        if (both)
            return true;
    }
    return false;
}

void CaptionFilter::clear()
{
    m_layers.clear();
    m_added = 0;
}
