#pragma once
// The sort engine of a list: a stable sort of its items on their keys,
// eight bytes at a time, with the comparison only where the keys say
// nothing, in memory kept from one sort to the next.
#include "checklist/ListItem.h"
#include "core/LargeBlock.h"

#include <cstddef>
#include <functional>

class ItemSort {
public:
    // Negative: the first item goes before the second.
    using Compare = std::function<int(const ListItem*, const ListItem*)>;
    // Word `word` of an item's key; words after the first are only asked for
    // where the earlier ones are equal and not exact.
    using KeyOf = std::function<ListSortKey(const ListItem*, int word)>;
    static constexpr int kKeyWords = 4;

    // An item with one word of its key; whether the word is exact rides in
    // the lowest bit of the item's address, always 0 otherwise.
    struct Keyed {
        quint64 key;
        quintptr tagged;
        Keyed() = default;
        Keyed(quint64 k, ListItem* item, bool exact)
            : key(k), tagged(reinterpret_cast<quintptr>(item) | quintptr(exact))
        {
        }
        ListItem* item() const { return reinterpret_cast<ListItem*>(tagged & ~quintptr(1)); }
        bool exact() const { return tagged & 1; }
    };
    using Tied = std::function<void(const Keyed&, const Keyed&)>;

    // The order of the items being sorted: their keys word by word, and the
    // comparison where the keys say nothing.
    struct Order {
        const Compare& compare;
        const KeyOf& keyOf;
        // Told of every two neighbours of the result that compare equal; may be empty.
        Tied tied;
        // a and b carry their keys' word `word`; the words before it are equal.
        int operator()(const Keyed& a, const Keyed& b, int word) const
        {
            if (a.key != b.key)
                return a.key < b.key ? -1 : 1;
            if (a.exact() && b.exact())
                return 0;
            const ListItem* x = a.item();
            const ListItem* y = b.item();
            for (int w = word + 1; w < kKeyWords && keyOf; ++w) {
                const ListSortKey kx = keyOf(x, w), ky = keyOf(y, w);
                if (kx.bits != ky.bits)
                    return kx.bits < ky.bits ? -1 : 1;
                if (kx.exact && ky.exact)
                    return 0;
            }
            return compare(x, y);
        }
    };

    // Room for `n` items in both arrays below. Kept between sorts: a large
    // list sorts often, and fresh memory is slow.
    void reserve(std::size_t n);
    // The items to sort, each with word 0 of its key; and as many spare
    // places, which a sort overwrites. Between sorts both are free for other
    // passes over the list to use.
    Keyed* items() const { return m_items.get(); }
    Keyed* spare() const { return m_buffer.get(); }
    // Stable sort of items()[0, n) in `order`.
    void sort(std::size_t n, const Order& order);

private:
    LargeArray<Keyed> m_items, m_buffer;
    std::size_t m_capacity = 0;
};
