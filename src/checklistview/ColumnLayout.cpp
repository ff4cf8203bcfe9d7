/*
 * Converts between row numbers and positions by integer division, with row / rows as the column
 * and row % rows as the place within it. The other methods all take their divisor from
 * rowsPerColumn, so places, hits and key moves agree. It is never below 1, so they divide by it
 * unchecked.
 */
#include "checklistview/ColumnLayout.h"

#include <algorithm>

int ColumnLayout::rowsPerColumn() const
{
    if (item.height() <= 0)
        return 1;
    // A room of 100 with items 20 high gives 99 / 20 = 4 rows, not 5.
    return std::max(1, (height - 1) / item.height());
}

int ColumnLayout::columns() const
{
    if (count <= 0)
        return 0;
    const int rows = rowsPerColumn();
    return (count + rows - 1) / rows;
}

QSize ColumnLayout::contents() const
{
    if (count <= 0)
        return {0, 0};
    return {columns() * item.width(), std::min(count, rowsPerColumn()) * item.height()};
}

QRect ColumnLayout::rect(int row) const
{
    if (row < 0 || row >= count)
        return {};
    const int rows = rowsPerColumn();
    return {QPoint(row / rows * item.width(), row % rows * item.height()), item};
}

int ColumnLayout::rowAt(QPoint point) const
{
    if (count <= 0 || item.isEmpty() || point.x() < 0 || point.y() < 0)
        return -1;
    const int rows = rowsPerColumn();
    const int inColumn = point.y() / item.height();
    // Without this, a point in the strip below a column would give an item of the next column.
    if (inColumn >= rows)
        return -1;
    // Widened before multiplying, as a point far to the right could overflow an int.
    const long long row = static_cast<long long>(point.x() / item.width()) * rows + inColumn;
    return row < count ? int(row) : -1;
}

int ColumnLayout::moved(int row, Move move) const
{
    if (count <= 0)
        return -1;
    if (row < 0 || row >= count)
        return 0;
    const int rows = rowsPerColumn();
    const int top = row / rows * rows; // the first row of its column
    switch (move) {
    case Move::Up:
        return std::max(0, row - 1);
    case Move::Down:
        return std::min(count - 1, row + 1);
    case Move::Left:
        return row - rows >= 0 ? row - rows : row;
    case Move::Right:
        // Tested first, since the clamp below would otherwise move down within the last column:
        // with 10 items, 4 to a column, row 8 would go to 9.
        if (top + rows >= count)
            return row; // the last column
        return std::min(count - 1, row + rows);
    case Move::PageUp:
        return top;
    case Move::PageDown:
        return std::min(count - 1, top + rows - 1);
    case Move::Home:
        return 0;
    case Move::End:
        return count - 1;
    }
    return row;
}
