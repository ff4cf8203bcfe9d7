#pragma once
// The printed checklist: a grid of cells, each a box followed by the item's
// caption, with a cross in the box of a checked item. Items run down the
// columns of a page, the columns across it, and pages follow as needed.
// Every figure is a whole number of the printer canvas's device units.
#include "print/Canvas.h"

#include <QFont>
#include <QLine>
#include <QString>
#include <functional>

// What the layout is computed from, measured with the list's font on the canvas.
struct PrintMeasures {
    int hgWidth = 0;         // text width of "Hg"
    int hgHeight = 0;        // text height of "Hg"
    int widestCaption = 0;   // largest text width of a caption; 0 without items
    int printableWidth = 0;  // right edge of the canvas's clip rectangle
    int printableHeight = 0; // its bottom edge
};

struct PrintLayout {
    int topMargin = 0; // twice the width of "Hg", used as a height
    int rowHeight = 0;
    int widestCaption = 0;
    int columnWidth = 0;
    int columns = 0; // per page
    int rows = 0;    // per page
    qint64 itemsPerPage = 0;
    int pageCount = 0;
    bool operator==(const PrintLayout&) const = default;
};

// The layout for itemCount items. Throws "There is an item too wide to
// print" when not one column fits across the page, and refuses a page too
// short for one row below the top margin.
PrintLayout printLayout(int itemCount, const PrintMeasures& measures);

// Where the item at a position of the list goes: its page (from 1), column and row.
struct PrintCell {
    int page = 0;
    int column = 0;
    int row = 0;
    bool operator==(const PrintCell&) const = default;
};
PrintCell printCellOf(const PrintLayout& layout, int index);

// What is drawn in cell (column, row) of a page.
struct CellGeometry {
    QPoint caption; // top left corner of the caption's text
    TRect box;      // drawn with pen width 1
    QLine stroke1;  // the cross of a checked item, pen width 5
    QLine stroke2;
    bool operator==(const CellGeometry&) const = default;
};
CellGeometry cellGeometry(const PrintLayout& layout, int column, int row);

// The heading of a page: "<window caption> Page <page>/<page count>".
QString pageHeading(const QString& windowCaption, int page, int pageCount);

// The items to print, in the order shown.
struct PrintItems {
    int count = 0;
    std::function<QString(int)> caption;
    std::function<bool(int)> checked;
};

// Lays out and draws every page on the canvas; newPage, when given, starts
// each page after the first. Nothing is drawn when the layout is refused.
void drawChecklist(Canvas& canvas, const QFont& font, const QString& windowCaption, const PrintItems& items,
                   const std::function<void()>& newPage);
