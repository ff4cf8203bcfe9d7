#pragma once
// Items all of one size in columns: down the first column, then down the
// next, as many to a column as fit its height. Where an item is, which item
// is at a point and where the arrow keys take the focus all follow from the
// count and two sizes, so nothing here walks the items: a million rows cost
// what ten do.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>

struct ColumnLayout {
    int count = 0;
    QSize item;     // every item's size
    int height = 0; // the room for a column

    enum class Move { Up, Down, Left, Right, PageUp, PageDown, Home, End };

    // A column holds the items whose bottom stays above the room's last
    // pixel row; at least one, however little room there is.
    int rowsPerColumn() const;
    int columns() const;
    QSize contents() const;
    // In contents coordinates; empty for a row out of range.
    QRect rect(int row) const;
    // The row at a point in contents coordinates, or -1 where no item is.
    int rowAt(QPoint point) const;
    // The rows whose items meet `area` (contents coordinates), one run of
    // rows for each column it crosses: f(firstRow, lastRow).
    template <typename F>
    void forEachRunIn(const QRect& area, F f) const;
    // Where a key takes the focus from `row`: Up and Down go to the item
    // before or after, Left and Right to the next column's item at the same
    // height (or its last, where that column is shorter), Page Up and Page
    // Down to the top or bottom of the column, Home and End to the ends.
    // A move that leads nowhere stays.
    int moved(int row, Move move) const;

    friend bool operator==(const ColumnLayout&, const ColumnLayout&) = default;
};

template <typename F>
void ColumnLayout::forEachRunIn(const QRect& area, F f) const
{
    if (count <= 0 || item.isEmpty() || area.isEmpty() || area.bottom() < 0 || area.right() < 0)
        return;
    const int rows = rowsPerColumn();
    const int firstColumn = std::max(0, area.left() / item.width());
    const int lastColumn = std::min(columns() - 1, area.right() / item.width());
    const int top = std::max(0, area.top() / item.height());
    const int bottom = std::min(rows - 1, area.bottom() / item.height());
    if (top > bottom)
        return;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const int first = column * rows + top;
        const int last = std::min(count - 1, column * rows + bottom);
        if (first <= last)
            f(first, last);
    }
}
