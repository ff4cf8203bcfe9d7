// The order of captions and of check-state groups.
#include "checklist/SortOrder.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// Comparisons promise only the sign of their result, so a result of -7 becomes 0 - 1 = -1 and can
// be checked against a table of -1, 0 and 1.
int sign(int v) { return (v > 0) - (v < 0); }

// A caption the 32-byte key surely holds whole: at most 32 characters, each
// below U+00FF, and no NUL (a wider character takes three bytes).
bool fitsTheKey(const QString& caption)
{
    if (caption.size() > 32)
        return false;
    // U+00FF itself is refused, while é (U+00E9) passes. Both halves of a surrogate pair lie far
    // above the limit, so such characters are refused too. An empty caption runs no step and
    // counts as fitting.
    for (QChar c : caption)
        if (c.unicode() == 0 || c.unicode() >= 0xFF)
            return false;
    return true;
}
} // namespace

// Each pair is compared in both directions and in three storage forms: UTF-16 on both sides,
// Latin-1 on both sides, and Latin-1 against UTF-16. The same expected sign has to come out of all
// of them.
TEST(SortOrder, CaptionComparison)
{
    // The rows pin down how case is folded. '_' (0x5F) sorts after "zebra" and 'z' before '['
    // (0x5B), which holds only if letters compare as capitals, up to 'Z' (0x5A). Digits compare as
    // characters, so "Item10" precedes "Item9" because '1' is below '9'.
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"apple", "Banana", -1},
        {"Banana", "cherry", -1},
        {"App", "Apple", -1},
        {"apple", "APPLE", 0},
        {"", "", 0},
        {"", "a", -1},
        {"_x", "zebra", 1},
        {"9", "a", -1},
        {"Zz", "Z[", -1},
        {"é", "z", 1},
        {"a b", "ab", -1},
        {"Item10", "Item9", -1},
        // Long equal prefixes, and letter case differing only past them.
        {"buy milk and bread 12345", "buy milk and bread 12346", -1},
        {"buy milk and bread 12345", "BUY MILK AND BREAD 12345", 0},
        {"Buy milk and bread", "buy milk and bread!", -1},
        {"buy milk and bread_", "buy milk and breaD", 1},
        {"abcdefgh", "abcdefgh", 0},
        {"abcdefghijklmnop", "abcdefghijklmnoP", 0},
        {"abcdefghijklmnoq", "abcdefghijklmnoP", 1},
        {"\xc3\xa9t\xc3\xa9 \xc3\xa0 la plage du soir", "\xc3\xa9t\xc3\xa9 \xc3\xa0 la plage du matin", 1},
    };
    for (const auto& c : cases) {
        // The literals hold UTF-8 bytes, so "\xc3\xa9" has to be decoded into the single character
        // é before it is compared.
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(compareCaptions(a, b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareCaptions(b, a)), -c.expected) << c.b << " vs " << c.a;
        // Kept as Latin-1, as the list keeps such captions, and against UTF-16.
        const QByteArray la = a.toLatin1(), lb = b.toLatin1();
        // The views own no text, so la and lb must stay alive through these checks. The conversion
        // loses nothing only because the table has no character above U+00FF; keep that true for
        // new rows.
        EXPECT_EQ(sign(compareCaptions(QLatin1StringView(la), QLatin1StringView(lb))), c.expected) << c.a;
        EXPECT_EQ(sign(compareCaptions(QLatin1StringView(lb), QLatin1StringView(la))), -c.expected) << c.b;
        EXPECT_EQ(sign(compareCaptions(QLatin1StringView(la), b)), c.expected) << c.a;
    }
    // A NUL is a character of its own, after a prefix too.
    const QByteArray withNul("abcdefghij\0k", 12), prefix("abcdefghij");
    // The explicit length of 12 keeps the NUL and the 'k' in the array. Without it the text would
    // end at the NUL and equal the prefix.
    EXPECT_GT(compareCaptions(QLatin1StringView(withNul), QLatin1StringView(prefix)), 0);
    // The tenth character is the last one shared; then NUL (0) meets 'A' (0x41) and is the
    // smaller.
    EXPECT_LT(compareCaptions(QLatin1StringView(withNul), QLatin1StringView("abcdefghijA")), 0);
}

TEST(SortOrder, ModesOrderTheGroupsAndKeepAlphabeticalOrderInside)
{
    struct Item {
        QString caption;
        bool checked;
    };
    const std::vector<Item> items{{"Zebra", true}, {"Apple", false}, {"Mango", true}, {"Kiwi", false}};
    auto order = [&](SortMode mode) {
        std::vector<Item> v = items;
        // The sort has to be stable. In CheckedFirst the first pass gives Apple, Kiwi, Mango,
        // Zebra; the second compares only check marks and moves Mango and Zebra forward without
        // swapping them. The grouping pass runs last so that groups win over captions.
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
    // Equal marks tie although the captions differ, which leaves the order of the earlier pass
    // standing.
    EXPECT_EQ(compareItems(SortMode::CheckedFirst, false, "Z", true, "A", true), 0);
}

TEST(SortOrder, SortKeyAgreesWithTheComparisonWheneverKeysDiffer)
{
    // The captions crowd the edges of the key: shared prefixes of 8 and 16 characters, case
    // differences, NULs at the start, middle and end, and characters around U+00FF. Two have 31
    // plain characters and then a wide one, just where the 32 bytes run out.
    const QStringList captions{"",
                               "a",
                               "A",
                               "App",
                               "Apple",
                               "apple pie",
                               "Apple Pie!",
                               "applesauce",
                               "Zebra",
                               "_x",
                               "9 lives",
                               "ab",
                               "abcdefgh",
                               "abcdefghi",
                               "abcdefgI",
                               "abcdefgh ",
                               "abcdefghijklmnop",
                               "abcdefghijklmnopq",
                               "ABCDEFGHIJKLMNOP",
                               QString(QChar(0)) + "a",
                               QStringLiteral("a") + QChar(0),
                               "a very long caption that goes on",
                               "a very long caption that goes on and on",
                               "A VERY LONG CAPTION THAT GOES ON!",
                               "€uro",
                               "Ωmega",
                               "\u00FF",
                               "\u00FEx",
                               "\u0100",
                               "abcdefghijklmnopqrstuvwxyz01234Ω",
                               "abcdefghijklmnopqrstuvwxyz01234\u00FF",
                               "é",
                               "z{",
                               "`@[{ around the letters",
                               "\u00E1\u00C1\u00FE\u00E0 above ASCII",
                               "Z",
                               QStringLiteral("abcdefghij") + QChar(0) + "k",
                               "abcdefg\u00FF",
                               "abcdefghijk\u00FFz",
                               "\u00E9t\u00E9 \u00E0 la plage du soir"};
    // A Latin-1 caption has the key of the same text in UTF-16.
    for (const QString& a : captions) {
        // Latin-1 can't hold "€uro" or "Ωmega", so such captions have no second form to compare.
        // The empty caption passes and is checked.
        if (!std::all_of(a.begin(), a.end(), [](QChar c) { return c.unicode() <= 0xFF; }))
            continue;
        const QByteArray latin1 = a.toLatin1();
        for (int w = 0; w < kSortKeyWords; ++w) {
            const SortKey k1 = captionSortKey(QLatin1StringView(latin1), w);
            const SortKey k16 = captionSortKey(a, w);
            EXPECT_EQ(k1.bits, k16.bits) << a.toStdString() << " word " << w;
            EXPECT_EQ(k1.exact, k16.exact) << a.toStdString() << " word " << w;
        }
    }
    for (SortMode mode : {SortMode::Alphabetical, SortMode::CheckedFirst, SortMode::UncheckedFirst})
        for (bool presort : {false, true})
            for (const QString& a : captions)
                for (const QString& b : captions)
                    for (int checks = 0; checks < 4; ++checks) {
                        // The two low bits of the counter give the four pairs of marks: 2 means a
                        // is unchecked and b is checked.
                        const bool ca = checks & 1, cb = checks & 2;
                        const int expected = sign(compareItems(mode, presort, a, ca, b, cb));
                        // Word by word, as the list's sort reads the keys.
                        int byKey = 0;
                        bool decided = false;
                        for (int w = 0; w < kSortKeyWords && !decided; ++w) {
                            const SortKey ka = sortKey(mode, presort, a, ca, w), kb = sortKey(mode, presort, b, cb, w);
                            if (ka.bits != kb.bits)
                                byKey = ka.bits < kb.bits ? -1 : 1;
                            // A tie settles the pair only when both keys are exact. "a very long
                            // caption that goes on" has 32 characters and "a very long caption
                            // that goes on and on" starts with the same 32, so their caption words
                            // all tie. The longer one can't be exact, the pair stays undecided,
                            // and the comparison has to settle it.
                            decided = byKey != 0 || (ka.exact && kb.exact);
                        }
                        if (decided) {
                            // A decided 0 is a claim as well: the comparison must then call the
                            // two items equal, as for "abcdefghijklmnop" and its capitals.
                            EXPECT_EQ(byKey, expected) << a.toStdString() << " / " << b.toStdString();
                        }
                        // A word from the caption's own key is the same word.
                        for (int w = 0; w < kSortKeyWords; ++w) {
                            // The caption's key is made without mode or mark, so one kept copy has
                            // to serve every mode once these are added.
                            const SortKey fromCaption = sortKey(mode, presort, captionSortKey(a, w), ca, w);
                            EXPECT_EQ(fromCaption.bits, sortKey(mode, presort, a, ca, w).bits) << a.toStdString();
                            EXPECT_EQ(fromCaption.exact, sortKey(mode, presort, a, ca, w).exact) << a.toStdString();
                        }
                        // The key must also carry the order, not only never
                        // contradict it: a constant or cut-short key fails here.
                        const bool byCaption = presort || mode == SortMode::Alphabetical;
                        // Captions count in the presort pass and in alphabetical mode; otherwise
                        // only the check marks do, and the other branch applies.
                        if (byCaption) {
                            if (fitsTheKey(a)) {
                                EXPECT_TRUE(sortKey(mode, presort, a, ca, kSortKeyWords - 1).exact) << a.toStdString();
                            }
                            // Whole captions that compare as different must differ in some word,
                            // since nothing was cut off that could hide the difference.
                            if (expected != 0 && fitsTheKey(a) && fitsTheKey(b)) {
                                EXPECT_NE(byKey, 0) << a.toStdString() << " / " << b.toStdString();
                            }
                        } else if (ca != cb) {
                            EXPECT_NE(byKey, 0) << a.toStdString() << " / " << b.toStdString();
                        }
                    }
}
