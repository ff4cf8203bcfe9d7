// The printed checklist's layout and drawing: tables of figures in device
// units, and what a recording canvas receives.
#include "QtPrinters.h"
#include "RecordingCanvas.h"
#include "TestFont.h"
#include "print/PrintLayout.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// ------------------------------------------------------------------ layout

struct LayoutCase {
    // The name becomes part of the test's name as it stands, so it may hold only letters, digits
    // and underscores and must be unique in the table.
    const char* name;
    int items;
    PrintMeasures measures; // "Hg" width and height, widest caption, printable width and height
    // A column is the widest caption plus the height of "Hg" plus 48 wide, so 100 + 20 + 48 = 168.
    // Columns and rows are whole ones: 500 / 168 gives 2, and (300 - 60) / 20 gives 12. Pages
    // round up, so 25 items at 24 a page need 2, while no items need 0.
    PrintLayout expected;   // margin, row height, widest, column width, columns, rows, per page, pages
};

// "Hg" 30 wide and 20 high, captions up to 100: margin 60, columns 168 wide.
// A page 500 by 300 holds 2 columns of 12 rows.
const LayoutCase kLayouts[] = {
    {"ExactlyOnePage", 24, {30, 20, 100, 500, 300}, {60, 20, 100, 168, 2, 12, 24, 1}},
    {"OneItemMoreThanAPage", 25, {30, 20, 100, 500, 300}, {60, 20, 100, 168, 2, 12, 24, 2}},
    {"ExactlyThreePages", 72, {30, 20, 100, 500, 300}, {60, 20, 100, 168, 2, 12, 24, 3}},
    {"OneItem", 1, {30, 20, 100, 500, 300}, {60, 20, 100, 168, 2, 12, 24, 1}},
    {"TwoByTwo", 4, {30, 20, 100, 336, 100}, {60, 20, 100, 168, 2, 2, 4, 1}},
    {"EmptyListHasNoPagesAndNoCaptionWidth", 0, {30, 20, 0, 500, 300}, {60, 20, 0, 68, 7, 12, 84, 0}},
    {"ColumnExactlyAsWideAsThePage", 3, {30, 20, 100, 168, 300}, {60, 20, 100, 168, 1, 12, 12, 1}},
    {"ExactlyOneRowBelowTheMargin", 3, {30, 20, 100, 500, 80}, {60, 20, 100, 168, 2, 1, 2, 2}},
    // The margin is twice the width of "Hg", not its height.
    {"MarginFromTheWidthOfHg", 24, {50, 20, 100, 500, 300}, {100, 20, 100, 168, 2, 10, 20, 2}},
    // A larger font: taller rows, a wider box, wider columns.
    {"LargerFont", 24, {45, 30, 150, 500, 300}, {90, 30, 150, 228, 2, 7, 14, 2}},
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, Figures)
{
    const LayoutCase& c = GetParam();
    const PrintLayout l = printLayout(c.items, c.measures);
    EXPECT_EQ(l.topMargin, c.expected.topMargin);
    EXPECT_EQ(l.rowHeight, c.expected.rowHeight);
    EXPECT_EQ(l.widestCaption, c.expected.widestCaption);
    EXPECT_EQ(l.columnWidth, c.expected.columnWidth);
    EXPECT_EQ(l.columns, c.expected.columns);
    EXPECT_EQ(l.rows, c.expected.rows);
    EXPECT_EQ(l.itemsPerPage, c.expected.itemsPerPage);
    EXPECT_EQ(l.pageCount, c.expected.pageCount);
}

INSTANTIATE_TEST_SUITE_P(Print, Layout, ::testing::ValuesIn(kLayouts),
                         [](const auto& row) { return std::string(row.param.name); });

struct RefusalCase {
    const char* name;
    PrintMeasures measures;
    const char* message;
};

const char* const kTooWide = "There is an item too wide to print";
const char* const kTooShort = "The page is too short to print one row of the list";

// The limits sit one unit below what just fits in the layout table: 167 is one less than a column
// of 168, and 79 leaves 19 under the margin of 60 for a row of 20. The width is judged first, so a
// page that fails both ways reports kTooWide. A row height of 0 gives no usable number of rows and
// is refused as too short.
const RefusalCase kRefusals[] = {
    {"CaptionOneUnitTooWide", {30, 20, 100, 167, 300}, kTooWide},
    {"NoPrintableWidth", {30, 20, 0, 0, 300}, kTooWide},
    {"NegativePrintableWidth", {30, 20, 0, -500, 300}, kTooWide},
    {"TooWideIsToldBeforeTooShort", {30, 20, 100, 167, 10}, kTooWide},
    {"RowOneUnitTooTall", {30, 20, 100, 500, 79}, kTooShort},
    {"PageShorterThanTheMargin", {30, 20, 100, 500, 30}, kTooShort},
    {"NoPrintableHeight", {30, 20, 100, 500, 0}, kTooShort},
    {"RowWithoutHeight", {30, 0, 100, 500, 300}, kTooShort},
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, Message)
{
    const RefusalCase& c = GetParam();
    try {
        printLayout(5, c.measures);
        // Reached only when printLayout returns. ADD_FAILURE records that; without it a missing
        // exception would let the row pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        // The catch takes classes derived from Exception too, so the class name is checked to pin
        // the exact type.
        EXPECT_EQ(e.ClassName(), "Exception");
    }
}

INSTANTIATE_TEST_SUITE_P(Print, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& row) { return std::string(row.param.name); });

// A PrintCell is page, column and row, with the page counted from 1 and the other two from 0. With
// 4 items a page, item 8 is 8 / 4 = 2 full pages on, so page 3, and 8 % 4 = 0 puts it in the first
// cell.
TEST(PrintCells, ItemsRunDownTheColumnsThenAcrossThenOntoTheNextPage)
{
    const PrintLayout twoByTwo = printLayout(9, {30, 20, 100, 336, 100});
    const std::pair<int, PrintCell> cells[] = {
        {0, {1, 0, 0}}, {1, {1, 0, 1}}, {2, {1, 1, 0}}, {3, {1, 1, 1}}, {4, {2, 0, 0}}, {8, {3, 0, 0}},
    };
    for (auto [index, cell] : cells)
        EXPECT_EQ(printCellOf(twoByTwo, index), cell) << "item " << index;

    const PrintLayout page = printLayout(25, {30, 20, 100, 500, 300}); // 2 columns of 12
    EXPECT_EQ(printCellOf(page, 11), (PrintCell{1, 0, 11}));
    EXPECT_EQ(printCellOf(page, 12), (PrintCell{1, 1, 0}));
    EXPECT_EQ(printCellOf(page, 24), (PrintCell{2, 0, 0})) << "one item more: alone in the first cell of page 2";
}

// The second case traced: column 1 starts at x = 168 and row 2 at y = 60 + 2 * 20 = 100. The
// caption stands at 168 + 20 + 16 = 204, the box runs from 170 to 186 across and from 102 to 118
// down, and both strokes end at y = 100 + 20 - 7 = 113, short of the box's lower edge.
TEST(PrintCells, Geometry)
{
    // Rows 20 high under a margin of 60, columns 168 wide.
    const PrintLayout l = printLayout(24, {30, 20, 100, 500, 300});
    struct {
        int column, row;
        CellGeometry expected;
    } const cases[] = {
        {0, 0, {QPoint(36, 60), TRect{2, 62, 18, 78}, QLine(2, 62, 13, 73), QLine(18, 62, 2, 73)}},
        {1, 2, {QPoint(204, 100), TRect{170, 102, 186, 118}, QLine(170, 102, 181, 113), QLine(186, 102, 170, 113)}},
    };
    for (const auto& c : cases) {
        const CellGeometry g = cellGeometry(l, c.column, c.row);
        EXPECT_EQ(g.caption, c.expected.caption) << c.column << "," << c.row;
        EXPECT_EQ(g.box, c.expected.box) << c.column << "," << c.row;
        EXPECT_EQ(g.stroke1, c.expected.stroke1) << c.column << "," << c.row;
        EXPECT_EQ(g.stroke2, c.expected.stroke2) << c.column << "," << c.row;
    }
}

TEST(PrintHeading, CaptionPageAndPageCount)
{
    EXPECT_EQ(pageHeading(QStringLiteral("Untitled.tkr - Tickora"), 1, 1), "Untitled.tkr - Tickora Page 1/1");
    EXPECT_EQ(pageHeading(QStringLiteral("/home/a/list.tkr - Tickora"), 2, 12), "/home/a/list.tkr - Tickora Page 2/12");
    // Chained QString::arg calls would take the %1 inside the caption for a marker and put the
    // page number there. The caption has to come through untouched.
    EXPECT_EQ(pageHeading(QStringLiteral("100% %1 %s - Tickora"), 3, 4), "100% %1 %s - Tickora Page 3/4");
}

// ------------------------------------------------------------------ drawing

// The shipped font at 600 dots per inch.
struct Measured {
    int hgWidth, h, margin;
};

// Measures on a canvas of its own, so nothing lands in the record under test. The margin repeats
// the layout's rule of twice the width of "Hg"; with the shipped font at 10 points that is 2 * 126
// = 252.
Measured measure(const QFont& font)
{
    RecordingCanvas probe;
    probe.setFont(font);
    const int w = probe.textWidth(QStringLiteral("Hg"));
    return {w, probe.textHeight(QStringLiteral("Hg")), 2 * w};
}

// What one cell draws, written out from the cell figures: caption at
// (x + h + 16, y), box from (x + 2, y + 2) to (x + h - 2, y + h - 2) with pen
// 1, and for a checked item the cross with pen 5.
QStringList cellRecord(int x, int y, int h, const QString& caption, bool checked)
{
    // The order of the lines is part of what is tested: caption, box, then cross. With h = 97 a
    // cell at 0,252 has its caption at x 113, its box from 2,254 to 95,347 and its cross ending at
    // y 342.
    QStringList out{QStringLiteral("text %1,%2 %3").arg(x + h + 16).arg(y).arg(caption), QStringLiteral("pen width 1"),
                    QStringLiteral("rect %1,%2 %3,%4").arg(x + 2).arg(y + 2).arg(x + h - 2).arg(y + h - 2)};
    if (checked)
        out << QStringLiteral("pen width 5") << QStringLiteral("move %1,%2").arg(x + 2).arg(y + 2)
            << QStringLiteral("line %1,%2").arg(x + h - 7).arg(y + h - 7)
            << QStringLiteral("move %1,%2").arg(x + h - 2).arg(y + 2)
            << QStringLiteral("line %1,%2").arg(x + 2).arg(y + h - 7);
    return out;
}

PrintItems itemsOf(const QStringList& entries)
{
    // "[x] caption" is a checked item.
    PrintItems items;
    items.count = int(entries.size());
    // Both callbacks hold their own copy of the list, so they stay valid when itemsOf is given a
    // temporary, as in itemsOf({"a"}).
    items.caption = [entries](int i) {
        return entries[i].startsWith(QLatin1String("[x] ")) ? entries[i].mid(4) : entries[i];
    };
    items.checked = [entries](int i) { return entries[i].startsWith(QLatin1String("[x] ")); };
    return items;
}

// Drops the font, pen color and pen style lines, which set up the canvas and draw nothing. Pen
// width lines stay, because the width tells a box from a cross.
QStringList drawn(const QStringList& record)
{
    QStringList out;
    for (const QString& line : record)
        if (!line.startsWith(QLatin1String("font ")) && !line.startsWith(QLatin1String("pen color"))
            && !line.startsWith(QLatin1String("pen style")))
            out << line;
    return out;
}

TEST(PrintDrawing, ShippedFontMeasuresAsExpected)
{
    // The figures the drawing tests rest on: 10 points at 600 dpi.
    const Measured m = measure(testFont(10));
    // The other drawing tests take their positions from measure and would follow a changed font
    // without complaint; fixed numbers here make such a change visible.
    EXPECT_EQ(m.h, 97);
    EXPECT_EQ(m.hgWidth, 126);
}

TEST(PrintDrawing, OnePageCellByCell)
{
    const QFont font = testFont(10);
    const Measured m = measure(font);
    RecordingCanvas canvas;
    const QStringList entries{"[x] Milk", "Bread", "[x] Eggs"};
    int newPages = 0;
    drawChecklist(canvas, font, QStringLiteral("Untitled.tkr - Tickora"), itemsOf(entries), [&] { ++newPages; });

    ASSERT_GE(canvas.record.size(), 3);
    EXPECT_EQ(canvas.record[0], QStringLiteral("font %1 10pt").arg(font.family()));
    EXPECT_EQ(canvas.record[1], "pen color #000000");
    EXPECT_EQ(canvas.record[2], "pen style solid");
    QStringList expected{"text 0,0 Untitled.tkr - Tickora Page 1/1"};
    expected << cellRecord(0, m.margin, m.h, "Milk", true) << cellRecord(0, m.margin + m.h, m.h, "Bread", false)
             << cellRecord(0, m.margin + 2 * m.h, m.h, "Eggs", true);
    EXPECT_EQ(drawn(canvas.record), expected);
    EXPECT_EQ(newPages, 0);
}

TEST(PrintDrawing, TwoByTwoPagesWithTheLastItemAloneOnItsPage)
{
    const QFont font = testFont(10);
    const Measured m = measure(font);
    const QStringList entries{"one", "two", "three", "four", "[x] five"};
    RecordingCanvas probe;
    probe.setFont(font);
    const int column = probe.textWidth(QStringLiteral("three")) + m.h + 48; // the widest caption
    // Room for two columns and two rows, and not a unit more for a third of either.
    RecordingCanvas canvas({0, 0, 3 * column - 1, m.margin + 3 * m.h - 1});
    // The callback writes into the canvas's own record, so the page change can be placed exactly
    // among the drawing lines, after the fourth item and before the second heading.
    drawChecklist(canvas, font, QStringLiteral("T"), itemsOf(entries), [&] { canvas.record << "new page"; });

    QStringList expected{"text 0,0 T Page 1/2"};
    expected << cellRecord(0, m.margin, m.h, "one", false) << cellRecord(0, m.margin + m.h, m.h, "two", false)
             << cellRecord(column, m.margin, m.h, "three", false)
             << cellRecord(column, m.margin + m.h, m.h, "four", false) << "new page"
             << "text 0,0 T Page 2/2" << cellRecord(0, m.margin, m.h, "five", true);
    EXPECT_EQ(drawn(canvas.record), expected);
}

TEST(PrintDrawing, ExactlyFilledPagesHaveNoEmptyPageAfterThem)
{
    const QFont font = testFont(10);
    const Measured m = measure(font);
    const QStringList entries{"a", "b", "c", "d", "e", "f"};
    RecordingCanvas probe;
    probe.setFont(font);
    int widest = 0;
    for (const QString& e : entries)
        widest = std::max(widest, probe.textWidth(e));
    // One column of 3 rows a page.
    RecordingCanvas canvas({0, 0, widest + m.h + 48, m.margin + 3 * m.h});
    drawChecklist(canvas, font, QStringLiteral("T"), itemsOf(entries), [&] { canvas.record << "new page"; });
    const QStringList d = drawn(canvas.record);
    EXPECT_EQ(d.filter(QStringLiteral("Page ")), (QStringList{"text 0,0 T Page 1/2", "text 0,0 T Page 2/2"}));
    // Two pages have one change between them; a second one would send out an empty sheet.
    EXPECT_EQ(d.count("new page"), 1);
    EXPECT_EQ(d.count(QStringLiteral("pen width 1")), 6);
    EXPECT_TRUE(d.last().startsWith(QLatin1String("rect "))) << "the second page ends with the last item's box";
}

TEST(PrintDrawing, TooWideCaptionStopsBeforeAnythingIsDrawn)
{
    const QFont font = testFont(10);
    // A column needs its caption plus 97 + 48 = 145 units here, which leaves 855 of the 1000 for
    // the caption. Only the second entry exceeds that, so the test shows that the captions are
    // measured before the first one is drawn.
    RecordingCanvas canvas({0, 0, 1000, 6600});
    const QStringList entries{"short", QString(40, QLatin1Char('W'))};
    try {
        drawChecklist(canvas, font, QStringLiteral("T"), itemsOf(entries), [&] { canvas.record << "new page"; });
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), kTooWide);
    }
    EXPECT_EQ(drawn(canvas.record), QStringList()) << "not even a heading";
}

TEST(PrintDrawing, PageTooShortIsRefusedBeforeAnythingIsDrawn)
{
    const QFont font = testFont(10);
    const Measured m = measure(font);
    RecordingCanvas canvas({0, 0, 4800, m.margin + m.h - 1});
    try {
        drawChecklist(canvas, font, QStringLiteral("T"), itemsOf({"a"}), {});
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), kTooShort);
    }
    EXPECT_EQ(drawn(canvas.record), QStringList());
}

TEST(PrintDrawing, EmptyListDrawsNoPage)
{
    RecordingCanvas canvas;
    // No items means 0 pages, so neither a heading nor a page change is expected.
    drawChecklist(canvas, testFont(10), QStringLiteral("T"), itemsOf({}), [&] { canvas.record << "new page"; });
    EXPECT_EQ(drawn(canvas.record), QStringList());
}

TEST(PrintDrawing, LargerFontGivesTallerRowsLargerBoxesAndWiderColumns)
{
    const QStringList entries{"alpha", "beta"};
    auto firstCells = [&](int points) {
        RecordingCanvas canvas({0, 0, 4800, 6600});
        // An empty callback will do, as two items stay on one page of this size.
        drawChecklist(canvas, testFont(points), QStringLiteral("T"), itemsOf(entries), {});
        return drawn(canvas.record);
    };
    const Measured small = measure(testFont(10));
    const Measured large = measure(testFont(20));
    // Makes sure the two sizes really differ, by more than half of the smaller height (97 + 48 =
    // 145), before the positions built from them are compared.
    ASSERT_GT(large.h, small.h + small.h / 2);
    for (auto [points, m] : {std::pair{10, small}, std::pair{20, large}}) {
        QStringList expected{"text 0,0 T Page 1/1"};
        expected << cellRecord(0, m.margin, m.h, "alpha", false) << cellRecord(0, m.margin + m.h, m.h, "beta", false);
        EXPECT_EQ(firstCells(points), expected) << points << " points";
    }
}

TEST(PrintDrawing, FontSizedInScreenPixelsKeepsItsPointSize)
{
    QFont pixels = testFont(10);
    // 16 pixels * 72 / 96 = 12 points. Taken as device units at 600 dpi the same 16 would come to
    // less than 2 points.
    pixels.setPixelSize(16); // 12 points on the 96 dpi screen of the tests
    RecordingCanvas canvas;
    canvas.setFont(pixels);
    EXPECT_EQ(canvas.font().pointSizeF(), 12.0);
    EXPECT_EQ(canvas.textHeight(QStringLiteral("Hg")), measure(testFont(12)).h);
}

} // namespace
