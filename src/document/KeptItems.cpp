/*
 * Keeps a document's items in one contiguous vector, tends that vector's memory, and converts to
 * and from DocumentLine lists.
 */
#include "document/KeptItems.h"

void KeptItems::reserve(std::size_t count)
{
    // Must come first: data() and capacity() below have to describe the new block, since growing
    // the vector moves it.
    items.reserve(count);
    // Its pages are made ready on another thread while the first items come.
    prefaultLarge(items.data(), items.capacity() * sizeof(Item));
}

void KeptItems::releaseSpareRoom()
{
    releaseLargeTail(items.data(), items.capacity() * sizeof(Item), items.size() * sizeof(Item));
}

std::vector<DocumentLine> KeptItems::lines() const
{
    std::vector<DocumentLine> out;
    out.reserve(items.size());
    for (const Item& item : items)
        out.push_back({item.caption().toString(), item.checked});
    return out;
}

std::shared_ptr<const KeptItems> KeptItems::of(const std::vector<DocumentLine>& lines)
{
    auto kept = std::make_shared<KeptItems>();
    for (const DocumentLine& line : lines)
        kept->add(line.caption, line.checked);
    return kept;
}
