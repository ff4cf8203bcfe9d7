#pragma once
#include <QAnyStringView>
#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

// Width of a caption as the sum of its characters' advances, each measured
// once. Kerning only narrows a line, so this is never short of the drawn
// width for the usual scripts, and a million captions take a table lookup
// per character instead of a text layout each.
class AdvanceCache {
public:
    // Nothing is measured until asked for: the control characters have no
    // glyph in most fonts, and measuring them looks through the fallback
    // fonts, which an empty list being made has no need of.
    explicit AdvanceCache(const QFont& font) : m_fm(font), m_advance(0x10000, -1) { std::fill_n(m_ascii, 128, -1); }
    int width(QAnyStringView text)
    {
        return text.visit([this](auto view) {
            using View = decltype(view);
            if constexpr (std::is_same_v<View, QLatin1StringView>) {
                int w = 0;
                for (const char ch : view) {
                    const auto c = static_cast<unsigned char>(ch);
                    w += c < 128 ? ascii(c) : advance(c);
                }
                return w;
            } else if constexpr (std::is_same_v<View, QStringView>) {
                return width(view);
            } else {
                return width(QStringView(view.toString()));
            }
        });
    }

private:
    int width(QStringView text)
    {
        int w = 0;
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i];
            if (c < 128) {
                w += ascii(c);
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                w += m_fm.horizontalAdvance(text.sliced(i, 2).toString());
                ++i;
                continue;
            }
            w += advance(c);
        }
        return w;
    }
    int ascii(unsigned c)
    {
        std::int16_t& a = m_ascii[c];
        if (a < 0)
            a = std::int16_t(m_fm.horizontalAdvance(QChar(char16_t(c))));
        return a;
    }
    int advance(char16_t c)
    {
        std::int16_t& a = m_advance[c];
        if (a < 0)
            a = std::int16_t(m_fm.horizontalAdvance(QChar(c)));
        return a;
    }

    const QFontMetrics m_fm;
    std::int16_t m_ascii[128];
    std::vector<std::int16_t> m_advance;
};
