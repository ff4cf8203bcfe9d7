#pragma once
// Whether a caption holds a text: anywhere in it (the find bar) or at its
// start (typing in the list), with or without regard to letter case.
// Accents count as typed: "e" does not find "é". It reads the packed
// captions where they lie, Latin-1 or UTF-16, and allocates nothing per
// caption, so a million items take a walk through memory.
#include <QAnyStringView>
#include <QStringView>
#include <array>
#include <string>

class CaptionMatcher {
public:
    enum Mode { Contains, StartsWith };
    CaptionMatcher(QStringView text, Qt::CaseSensitivity cs, Mode mode = Contains);

    // An empty text matches nothing: there is nothing to find.
    bool isEmpty() const { return m_text.empty(); }
    bool matches(QAnyStringView caption) const;

private:
    bool matchesLatin1(const uchar* s, qsizetype n) const;
    bool matchesUtf16(const char16_t* s, qsizetype n) const;
    char32_t fold(char32_t c) const;

    std::u32string m_text; // code points, folded when case does not count
    Qt::CaseSensitivity m_cs;
    Mode m_mode;
    // A Latin-1 caption's byte as it compares (folded or not), and whether
    // it can begin a match. False throughout when the text holds a code
    // point no Latin-1 character becomes: no Latin-1 caption can match.
    std::array<char32_t, 256> m_latin1{};
    std::array<bool, 256> m_first{};
};
