// The sort engine of the list, through the list's own sort: stable, with
// and without keys, on orders from sorted to random.
#include "checklist/ListItems.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// The list's own sort against std::stable_sort, on orders from sorted to random.
TEST(ListSort, IsStableAndMatchesStdStableSort)
{
    std::mt19937 rng(7);
    ListItems items;
    for (int n : {0, 1, 2, 5, 24, 25, 100, 1000, 5003}) {
        for (int shape = 0; shape < 4; ++shape) {
            items.Clear();
            std::vector<std::pair<int, int>> expected; // (key, original position)
            for (int i = 0; i < n; ++i) {
                int key = shape == 0 ? i : shape == 1 ? n - i : shape == 2 ? int(rng() % 7) : int(rng() % 1000);
                if (shape == 0 && i % 50 == 49)
                    key = 0; // nearly sorted
                ListItem* item = items.Add();
                item->setCaption(QString::number(key));
                item->setChecked(i % 2);
                expected.emplace_back(key, i);
            }
            std::vector<std::pair<int, int>> order = expected;
            std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
            items.Sort([](const ListItem* a, const ListItem* b) { return a->Caption().toInt() - b->Caption().toInt(); },
                       [](const ListItem* a, int word) {
                           // Coarser than the comparison: a third of the value,
                           // then the remainder, never exact.
                           const int value = a->Caption().toInt();
                           ListItems::Key k;
                           k.bits = quint64(word == 0 ? value / 3 : word == 1 ? value % 3 : 0);
                           return k;
                       });
            items.checkInvariant();
            ASSERT_EQ(items.Count(), n);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(items.Item(i)->Caption().toInt(), order[std::size_t(i)].first) << n << "/" << shape;
                EXPECT_EQ(items.Item(i)->Checked(), bool(order[std::size_t(i)].second % 2)) << n << "/" << shape;
                EXPECT_EQ(items.Item(i)->Index(), i);
            }
        }
    }
}

// Long captions over a two-letter alphabet share long prefixes, so their keys
// tie in every word and many are not exact: the comparison has the last word.
TEST(ListSort, LargeListsWithLongSharedPrefixes)
{
    std::mt19937 rng(11);
    ListItems items;
    for (int n : {3000, 60000}) {
        items.Clear();
        std::vector<QString> captions;
        for (int i = 0; i < n; ++i) {
            QString caption(int(rng() % 40), QLatin1Char('a'));
            for (QChar& c : caption)
                if (rng() % 8 == 0)
                    c = QLatin1Char('b');
            captions.push_back(caption);
            ListItem* item = items.Add();
            item->setCaption(caption);
            item->setChecked(i % 3 == 0);
        }
        const auto keyOf = [](const ListItem* a, int word) {
            ListItems::Key k; // characters 8 * word to 8 * word + 7, a byte each
            const QString& c = a->Caption();
            for (int i = 8 * word; i < 8 * word + 8; ++i)
                k.bits = (k.bits << 8) | (i < c.size() ? c[i].unicode() : 0);
            k.exact = c.size() <= 8 * word + 8;
            return k;
        };
        const auto byCaption = [](const ListItem* a, const ListItem* b) { return a->Caption().compare(b->Caption()); };
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            order[std::size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return captions[std::size_t(a)] < captions[std::size_t(b)]; });
        items.Sort(byCaption, keyOf);
        items.checkInvariant();
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(items.Item(i)->Caption(), captions[std::size_t(order[std::size_t(i)])]) << n << " at " << i;
            ASSERT_EQ(items.Item(i)->Checked(), order[std::size_t(i)] % 3 == 0) << n << " at " << i;
        }

        // Then by check mark only, keeping the caption order within each group.
        items.Sort([](const ListItem* a, const ListItem* b) { return int(b->Checked()) - int(a->Checked()); },
                   [](const ListItem* a, int) {
                       ListItems::Key k;
                       k.bits = a->Checked() ? 0 : 1;
                       k.exact = true;
                       return k;
                   });
        items.checkInvariant();
        std::stable_partition(order.begin(), order.end(), [](int i) { return i % 3 == 0; });
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(items.Item(i)->Caption(), captions[std::size_t(order[std::size_t(i)])]) << n << " at " << i;
    }
}

} // namespace
