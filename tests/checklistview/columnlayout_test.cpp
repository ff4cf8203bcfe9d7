// Items of one size in columns: where each item goes, what is at a point
// and where the keys take the focus. The figures are those of the desktop
// list the view replaced (a 97 x 18 item), so the list looks and moves as
// it did; only Right into a shorter last column differs (it used to stay
// put or go to the last item depending on the heights).
#include "checklistview/ColumnLayout.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Move = ColumnLayout::Move;

ColumnLayout layout(int count, int room) { return {count, QSize(97, 18), room}; }

TEST(ColumnLayout, ItemsFillColumnsDownwards)
{
    struct Case {
        int count, room;
        int rowsPerColumn, columns;
        QSize contents;
        int row;
        QRect rect;
    };
    const Case cases[] = {
        {40, 284, 15, 3, {291, 270}, 0, {0, 0, 97, 18}},
        {40, 284, 15, 3, {291, 270}, 14, {0, 252, 97, 18}},
        {40, 284, 15, 3, {291, 270}, 39, {194, 162, 97, 18}},
        {500, 284, 15, 34, {3298, 270}, 499, {3201, 72, 97, 18}},
        {40, 81, 4, 10, {970, 72}, 12, {291, 0, 97, 18}},
        {9, 44, 2, 5, {485, 36}, 8, {388, 0, 97, 18}},
        // An item whose bottom would touch the room's last row goes on.
        {3, 36, 1, 3, {291, 18}, 1, {97, 0, 97, 18}},
        {3, 37, 2, 2, {194, 36}, 1, {0, 18, 97, 18}},
        // Less room than one item: still one to a column.
        {3, 5, 1, 3, {291, 18}, 2, {194, 0, 97, 18}},
        {13, 284, 15, 1, {97, 234}, 12, {0, 216, 97, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items in " << c.room << " row " << c.row);
        const ColumnLayout l = layout(c.count, c.room);
        EXPECT_EQ(l.rowsPerColumn(), c.rowsPerColumn);
        EXPECT_EQ(l.columns(), c.columns);
        EXPECT_EQ(l.contents(), c.contents);
        EXPECT_EQ(l.rect(c.row), c.rect);
        // The item's own pixels find it again, at its corners too.
        EXPECT_EQ(l.rowAt(c.rect.topLeft()), c.row);
        EXPECT_EQ(l.rowAt(c.rect.bottomRight()), c.row);
    }
    EXPECT_EQ(layout(40, 284).rect(40), QRect());
    EXPECT_EQ(layout(0, 284).contents(), QSize(0, 0));
}

TEST(ColumnLayout, NoItemWhereNoneIs)
{
    const ColumnLayout l = layout(40, 284);
    for (QPoint p : {QPoint(-1, 5), QPoint(5, -1), QPoint(5, 270), QPoint(291, 5), QPoint(194, 180), QPoint(100000, 5)})
        EXPECT_EQ(l.rowAt(p), -1) << p.x() << "," << p.y();
    EXPECT_EQ(layout(0, 284).rowAt({1, 1}), -1);
    EXPECT_EQ(ColumnLayout{}.rowAt({0, 0}), -1) << "no item size yet";
}

TEST(ColumnLayout, KeysMoveAsTheyDidInTheDesktopList)
{
    struct Case {
        int count, room, from;
        Move move;
        int to;
    };
    const Case cases[] = {
        // 15 to a column, 40 items: columns 0-14, 15-29, 30-39.
        {40, 284, 0, Move::Down, 1},
        {40, 284, 14, Move::Down, 15},
        {40, 284, 39, Move::Down, 39},
        {40, 284, 0, Move::Up, 0},
        {40, 284, 15, Move::Up, 14},
        {40, 284, 0, Move::Right, 15},
        {40, 284, 12, Move::Right, 27},
        {40, 284, 20, Move::Right, 35},
        {40, 284, 27, Move::Right, 39}, // the next column is shorter: its last item
        {40, 284, 30, Move::Right, 30},
        {40, 284, 3, Move::Left, 3},
        {40, 284, 20, Move::Left, 5},
        {40, 284, 0, Move::PageDown, 14},
        {40, 284, 14, Move::PageDown, 14},
        {40, 284, 20, Move::PageDown, 29},
        {40, 284, 30, Move::PageDown, 39},
        {40, 284, 20, Move::PageUp, 15},
        {40, 284, 13, Move::PageUp, 0},
        {40, 284, 20, Move::Home, 0},
        {40, 284, 3, Move::End, 39},
        // 4 to a column.
        {40, 81, 3, Move::Down, 4},
        {40, 81, 12, Move::Up, 11},
        {40, 81, 12, Move::Left, 8},
        {40, 81, 27, Move::PageDown, 27},
        {40, 81, 27, Move::PageUp, 24},
        {40, 81, 38, Move::Right, 38},
        // 2 to a column, 9 items: the last column holds one.
        {9, 44, 7, Move::Right, 8},
        {9, 44, 8, Move::Left, 6},
        {9, 44, 8, Move::PageUp, 8},
        {9, 44, 8, Move::PageDown, 8},
        {9, 44, 1, Move::Down, 2},
        // One item.
        {1, 284, 0, Move::Down, 0},
        {1, 284, 0, Move::Right, 0},
        {1, 284, 0, Move::PageDown, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout(c.count, c.room).moved(c.from, c.move), c.to)
            << c.count << " items in " << c.room << ", from " << c.from << " by move " << int(c.move);
    EXPECT_EQ(layout(0, 284).moved(0, Move::Down), -1) << "nothing to move to";
}

TEST(ColumnLayout, AnAreaMeetsTheRowsUnderIt)
{
    struct Case {
        int count, room;
        QRect area;
        std::vector<std::pair<int, int>> runs;
    };
    const Case cases[] = {
        {40, 284, {0, 0, 1, 1}, {{0, 0}}},
        {40, 284, {0, 0, 398, 284}, {{0, 14}, {15, 29}, {30, 39}}},
        {40, 284, {96, 17, 2, 2}, {{0, 1}, {15, 16}}}, // a corner where four items meet
        {40, 284, {200, 200, 50, 50}, {}},             // below the short last column
        {500, 284, {3000, 0, 398, 30}, {{450, 451}, {465, 466}, {480, 481}, {495, 496}}},
        {40, 284, {-50, -50, 10, 10}, {}},
        {40, 284, {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> runs;
        layout(c.count, c.room).forEachRunIn(c.area, [&](int first, int last) { runs.emplace_back(first, last); });
        EXPECT_EQ(runs, c.runs) << c.area.x() << "," << c.area.y() << " " << c.area.width() << "x" << c.area.height();
    }
}

TEST(ColumnLayout, AMillionRowsLayOutLikeTen)
{
    // Nothing is walked: the last of a million items is where arithmetic puts it.
    const ColumnLayout l = layout(1'000'000, 284);
    EXPECT_EQ(l.columns(), 66'667);
    EXPECT_EQ(l.rect(999'999), QRect(66'666 * 97, 9 * 18, 97, 18));
    EXPECT_EQ(l.rowAt({66'666 * 97 + 5, 9 * 18 + 5}), 999'999);
    EXPECT_EQ(l.moved(999'990, Move::Right), 999'990);
}

} // namespace
