#include "print/PrintLayout.h"

#include "core/Exceptions.h"

#include <QCoreApplication>
#include <algorithm>

namespace {
constexpr int kBoxPenWidth = 1;
constexpr int kCrossPenWidth = 5;
} // namespace

PrintLayout printLayout(int itemCount, const PrintMeasures& m)
{
    PrintLayout l;
    l.topMargin = 2 * m.hgWidth;
    l.rowHeight = m.hgHeight;
    l.widestCaption = m.widestCaption;
    l.columnWidth = l.widestCaption + l.rowHeight + 48;
    l.columns = l.columnWidth > 0 ? m.printableWidth / l.columnWidth : 0;
    if (l.columns <= 0)
        throw Exception(QCoreApplication::translate("PrintLayout", "There is an item too wide to print"));
    // A page shorter than the margin would give a negative count, and a row
    // without height none at all: either way no row fits.
    l.rows = l.rowHeight > 0 ? (m.printableHeight - l.topMargin) / l.rowHeight : 0;
    if (l.rows <= 0)
        throw Exception(
            QCoreApplication::translate("PrintLayout", "The page is too short to print one row of the list"));
    l.itemsPerPage = qint64(l.rows) * l.columns;
    l.pageCount = int((itemCount + l.itemsPerPage - 1) / l.itemsPerPage);
    return l;
}

PrintCell printCellOf(const PrintLayout& l, int index)
{
    const qint64 onPage = index % l.itemsPerPage;
    return {int(index / l.itemsPerPage) + 1, int(onPage / l.rows), int(onPage % l.rows)};
}

CellGeometry cellGeometry(const PrintLayout& l, int column, int row)
{
    const int x = column * l.columnWidth;
    const int y = l.topMargin + row * l.rowHeight;
    const int h = l.rowHeight;
    // The strokes are not mirror images: the first stops 5 short of the
    // box's lower right corner, the second starts at its upper right corner
    // and stops 5 above the lower left one.
    return {QPoint(x + h + 16, y), TRect{x + 2, y + 2, x + h - 2, y + h - 2}, QLine(x + 2, y + 2, x + h - 7, y + h - 7),
            QLine(x + h - 2, y + 2, x + 2, y + h - 7)};
}

QString pageHeading(const QString& windowCaption, int page, int pageCount)
{
    // Not arg(): a caption holding "%1" must print as it is.
    return windowCaption + QString::asprintf(" Page %d/%d", page, pageCount);
}

void drawChecklist(Canvas& canvas, const QFont& font, const QString& windowCaption, const PrintItems& items,
                   const std::function<void()>& newPage)
{
    canvas.setFont(font);
    canvas.setPenColor(Qt::black);
    canvas.setPenStyle(Qt::SolidLine);

    PrintMeasures m;
    m.hgWidth = canvas.textWidth(QStringLiteral("Hg"));
    m.hgHeight = canvas.textHeight(QStringLiteral("Hg"));
    for (int i = 0; i < items.count; ++i)
        m.widestCaption = std::max(m.widestCaption, canvas.textWidth(items.caption(i)));
    const TRect clip = canvas.clipRect();
    m.printableWidth = clip.Right;
    m.printableHeight = clip.Bottom;
    const PrintLayout l = printLayout(items.count, m);

    for (int page = 1; page <= l.pageCount; ++page) {
        canvas.textOut(0, 0, pageHeading(windowCaption, page, l.pageCount));
        const qint64 first = (page - 1) * l.itemsPerPage;
        // Cells fill in item order, so the first empty one ends the page.
        for (int c = 0; c < l.columns && first + qint64(c) * l.rows < items.count; ++c) {
            for (int r = 0; r < l.rows; ++r) {
                const qint64 index = first + qint64(c) * l.rows + r;
                if (index >= items.count)
                    break;
                const CellGeometry g = cellGeometry(l, c, r);
                canvas.textOut(g.caption.x(), g.caption.y(), items.caption(int(index)));
                canvas.setPenWidth(kBoxPenWidth);
                canvas.rectangle(g.box.Left, g.box.Top, g.box.Right, g.box.Bottom);
                if (items.checked(int(index))) {
                    canvas.setPenWidth(kCrossPenWidth);
                    canvas.moveTo(g.stroke1.x1(), g.stroke1.y1());
                    canvas.lineTo(g.stroke1.x2(), g.stroke1.y2());
                    canvas.moveTo(g.stroke2.x1(), g.stroke2.y1());
                    canvas.lineTo(g.stroke2.x2(), g.stroke2.y2());
                }
            }
        }
        if (newPage && page < l.pageCount)
            newPage();
    }
}
