/*
 * Decides whether a caption contains or starts with a search text, comparing by code point after
 * folding both sides alike. The constructor folds the text once and tabulates the fold of the 256
 * Latin-1 characters. matches() then picks a scan by how the caption is stored, so Latin-1
 * captions need only table lookups while UTF-16 ones are decoded and folded as they are read.
 */
#include "checklist/CaptionMatcher.h"

#include <QChar>
#include <QString>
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
    // Folded values are compared because a Latin-1 character can fold outside Latin-1: U+00B5
    // becomes U+03BC. One text character that no byte folds to leaves m_first all false, so
    // matchesLatin1 rejects every position.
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
    // An empty text matches nothing; matchesUtf16 relies on this when it takes m_text.front().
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
    // The last start that leaves room for the text: 5 characters and a text of 3 give 2, or 0 for
    // StartsWith. A shorter caption gives a negative value and skips the loop.
    const qsizetype last = m_mode == StartsWith ? qMin<qsizetype>(0, n - m) : n - m;
    for (qsizetype i = 0; i <= last; ++i) {
        if (!m_first[s[i]])
            continue;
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
        // Steps by a whole code point, so no match begins at the second half of a surrogate pair.
        start = i;
    }
    return false;
}
