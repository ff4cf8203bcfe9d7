// Text replacement on strings: all, the first, and at a position.
#include "core/TextReplace.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

// Checks string replacement as a left-to-right search without overlaps, so "aaa" with "aa"
// replaced by "b" gives "ba", while an empty search string changes nothing.
TEST(Replace, ReplaceAllFirstAndAt)
{
    const struct {
        const char* find;
        const char* text;
        const char* with;
        const char* all;
    } cases[] = {
        {"&", "a&&b", "", "ab"},   {"&", "&Alpha sort", "", "Alpha sort"},
        {"x", "abc", "", "abc"},   {"", "abc", "z", "abc"},
        {"ab", "abab", "c", "cc"}, {"aa", "aaa", "b", "ba"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.find, c.text, c.with), c.all) << c.text;
    EXPECT_EQ(ReplaceFirst("b", "abcb", "X"), "aXcb");
    // Positions count from 1: three characters from position 2 are "bcd", which leaves "a" and
    // "ef".
    EXPECT_EQ(ReplaceAt("XY", "abcdef", 2, 3), "aXYef");
    EXPECT_EQ(ReplaceAt("", "abc", 3, 5), "ab");
}
