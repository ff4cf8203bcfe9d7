#include "checklist/CaptionFilter.h"

#include <QChar>
#include <QString>
#include <type_traits>

namespace {

constexpr int kBitsLog2 = 24; // 2 MiB: a million captions leave 88% of it clear
// Each caption sets two bits: with a million captions about one text in 70
// finds both set and has the captions walked, where one bit would send one
// in 17.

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

template <typename View> std::uint64_t keyOf(View view)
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

CaptionFilter::Bits CaptionFilter::bitsOf(QAnyStringView caption)
{
    const std::uint64_t key = caption.visit([](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QUtf8StringView>) {
            const QString text = view.toString();
            return keyOf(QStringView(text));
        } else {
            return keyOf(view);
        }
    });
    constexpr std::uint64_t mask = (std::uint64_t(1) << kBitsLog2) - 1;
    return {std::uint32_t(key >> (64 - kBitsLog2)), std::uint32_t((key >> (64 - 2 * kBitsLog2)) & mask)};
}

void CaptionFilter::add(QAnyStringView caption)
{
    if (m_bits.empty())
        m_bits.assign(std::size_t(1) << (kBitsLog2 - 6), 0);
    for (const std::uint32_t bit : bitsOf(caption).bit)
        m_bits[bit >> 6] |= std::uint64_t(1) << (bit & 63);
    ++m_added;
}

bool CaptionFilter::mayHold(QAnyStringView caption) const
{
    if (m_bits.empty())
        return false;
    for (const std::uint32_t bit : bitsOf(caption).bit)
        if (!((m_bits[bit >> 6] >> (bit & 63)) & 1))
            return false;
    return true;
}

void CaptionFilter::clear()
{
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_added = 0;
}
