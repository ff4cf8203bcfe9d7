// The order of captions and of check-state groups.
#include "SortOrder.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// Reduces a comparison result to -1, 0 or 1, because compareCaptions promises a sign and not a
// magnitude.
int sign(int v) { return (v > 0) - (v < 0); }
} // namespace

TEST(SortOrder, CaptionComparison)
{
    // The _ and [ rows pin folding to upper case: "_x" sorts after "zebra" because _ (0x5F) lies
    // above Z (0x5A), while it lies below z (0x7A). Digits compare as characters, so "Item10"
    // comes before "Item9".
    const struct { const char* a; const char* b; int expected; } cases[] = {
        {"apple", "Banana", -1}, {"Banana", "cherry", -1}, {"App", "Apple", -1},
        {"apple", "APPLE", 0},   {"", "", 0},              {"", "a", -1},
        {"_x", "zebra", 1},      {"9", "a", -1},           {"Zz", "Z[", -1},
        {"é", "z", 1},           {"a b", "ab", -1},        {"Item10", "Item9", -1},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(compareCaptions(a, b)), c.expected) << c.a << " vs " << c.b;
        // Swapped operands must flip the sign, since a sort needs a consistent comparison.
        EXPECT_EQ(sign(compareCaptions(b, a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(SortOrder, ModesOrderTheGroupsAndKeepAlphabeticalOrderInside)
{
    struct Item { QString caption; bool checked; };
    const std::vector<Item> items{{"Zebra", true}, {"Apple", false}, {"Mango", true}, {"Kiwi", false}};
    auto order = [&](SortMode mode) {
        std::vector<Item> v = items;
        // The first pass sorts by caption, the second by check state. With presort false, equal
        // states compare as 0, so the stable sort keeps the caption order inside a group.
        auto by = [&](bool presort) {
            std::stable_sort(v.begin(), v.end(), [&](const Item& a, const Item& b) {
                return compareItems(mode, presort, a.caption, a.checked, b.caption, b.checked) < 0;
            });
        };
        by(true);
        by(false);
        QStringList out;
        for (const Item& i : v)
            out << i.caption;
        return out;
    };
    EXPECT_EQ(order(SortMode::Alphabetical), (QStringList{"Apple", "Kiwi", "Mango", "Zebra"}));
    EXPECT_EQ(order(SortMode::CheckedFirst), (QStringList{"Mango", "Zebra", "Apple", "Kiwi"}));
    EXPECT_EQ(order(SortMode::UncheckedFirst), (QStringList{"Apple", "Kiwi", "Mango", "Zebra"}));
    EXPECT_LT(compareItems(SortMode::CheckedFirst, false, "Z", true, "A", false), 0);
    EXPECT_EQ(compareItems(SortMode::CheckedFirst, false, "Z", true, "A", true), 0);
}
