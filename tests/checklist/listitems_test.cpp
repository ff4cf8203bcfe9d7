// The list's items without a view: the bulk update that sorts once when it
// closes.
#include "checklist/ListItems.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ListItemsUpdate, ABulkUpdateClosesOnEveryWayOut)
{
    ListItems items;
    items.OnCompare = [](const ListItem* a, const ListItem* b) { return QString::compare(a->Caption(), b->Caption()); };
    try {
        BulkUpdate update(&items);
        items.Add()->setCaption(QStringLiteral("b"));
        items.Add()->setCaption(QStringLiteral("a"));
        throw std::runtime_error("fill failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(items.Updating());
    items.checkInvariant();
    EXPECT_EQ(items.Item(0)->Caption(), "a") << "the closing sort ran";

    // A failure in the closing sort itself reaches the caller of end().
    items.OnCompare = [](const ListItem*, const ListItem*) -> int { throw std::runtime_error("compare failed"); };
    BulkUpdate update(&items);
    items.Add()->setCaption(QStringLiteral("c"));
    EXPECT_THROW(update.end(), std::runtime_error);
    EXPECT_FALSE(items.Updating());
    items.checkInvariant();
}

} // namespace
