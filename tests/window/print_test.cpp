// The Print command through the main window: the dialog, the refusals, the
// copies as print jobs, what DrawPrintout draws, and a real PDF.
#include "WindowFixture.h"

#include "RecordingCanvas.h"
#include "TestFiles.h"
#include "TestFont.h"
#include "print/Printer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {

// A page for a dozen items at 10 points.
const TRect kSmallPage{0, 0, 1000, 1500};

// Compared with the message box text as it stands, and with the log where it sits inside
// Error="...", so a change of wording must show in both places.
const QString kEmpty = QStringLiteral("There are no items to print. The list is empty");

// The record of each print job, from "begin" to "end".
QList<QStringList> jobsIn(const QStringList& record)
{
    // "begin" opens a new list and is itself that list's first line. Lines before the first
    // "begin" are dropped, and "end" is kept as an ordinary line, so "begin, a, end, begin, b,
    // end" gives two lists of three lines.
    QList<QStringList> jobs;
    for (const QString& line : record) {
        if (line == QLatin1String("begin"))
            jobs.append(QStringList());
        if (!jobs.isEmpty())
            jobs.last() << line;
    }
    return jobs;
}

} // namespace

// A test queues the print dialog's results in dlg->prints (a number of copies, or nullopt for
// Cancel) and, where a message is expected, the button that closes it in dlg->answers. It then
// calls print() and reads the outcome from paper and dlg->questions.
class Printing : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        start();
        // A fixed size makes the recorded "font ... 10pt" line predictable and gives the 20 point
        // test a smaller height to compare with.
        list()->setFont(testFont(10));
    }
    void print()
    {
        // Goes through the menu action, so the whole command runs, dialog included. Pending events
        // are handled before the test looks at the results.
        action("Print1")->trigger();
        QApplication::processEvents();
    }
    QString lastError() const
    {
        // Searched from the end, so the latest error wins and questions of other kinds are passed
        // over. The result is an empty string when no error was shown.
        for (auto it = dlg->questions.rbegin(); it != dlg->questions.rend(); ++it)
            if (it->kind == dkError)
                return it->message;
        return {};
    }
    // The captions drawn, in the order drawn.
    QStringList captionsPrinted() const
    {
        // Text drawn at exactly 0,0 is the page heading and is left out; text elsewhere counts as
        // a caption. The whole record is read, so a test that prints twice must clear it in
        // between or it gets the captions of both jobs.
        QStringList out;
        static const QRegularExpression text(QStringLiteral("^text (\\d+),(\\d+) (.*)$"));
        for (const QString& line : paper.page.record)
            if (auto m = text.match(line); m.hasMatch() && !(m.captured(1) == "0" && m.captured(2) == "0"))
                out << m.captured(3);
        return out;
    }
    int rowHeight(int points)
    {
        // Measured on a canvas of its own, so that nothing is added to the record of paper.
        RecordingCanvas probe;
        probe.setFont(testFont(points));
        return probe.textHeight(QStringLiteral("Hg"));
    }

    // Its record grows from job to job. Clearing page.record does not reset the jobs counter.
    RecordingPrinter paper;
};

TEST_F(Printing, CancelledDialogPrintsNothing)
{
    fill({"Milk", "[x] Bread"});
    dlg->prints = {std::nullopt};
    print();
    EXPECT_EQ(dlg->printDialogsShown, 1);
    EXPECT_EQ(paper.jobs, 0);
    EXPECT_TRUE(dlg->questions.empty());
}

TEST_F(Printing, EmptyListIsRefusedOnlyAfterTheDialogWasConfirmed)
{
    dlg->prints = {std::nullopt};
    print();
    EXPECT_EQ(dlg->printDialogsShown, 1) << "the dialog comes first, even for an empty list";
    EXPECT_TRUE(dlg->questions.empty());

    // The log is compared as a whole below, so what the cancelled attempt left there has to go
    // first.
    clearLog();
    // Two copies are asked for, yet one refusal is expected and no job: the empty list is reported
    // once, not per copy.
    dlg->prints = {2};
    dlg->answers = {mrCancel};
    print();
    ASSERT_EQ(dlg->questions.size(), 1u);
    EXPECT_EQ(dlg->questions[0].message, kEmpty);
    EXPECT_EQ(dlg->questions[0].kind, dkError);
    EXPECT_EQ(dlg->questions[0].buttons, TDialogButtons(dbCancel)) << "a single Cancel button";
    EXPECT_EQ(paper.jobs, 0);
    EXPECT_EQ(logMessages(), (QStringList{"Error=\"" + kEmpty + "\"", "Cancel"}));
}

TEST_F(Printing, EachCopyIsAJobOfItsOwn)
{
    fill({"Milk", "[x] Bread"});
    dlg->prints = {3};
    print();
    EXPECT_EQ(paper.jobs, 3);
    EXPECT_FALSE(paper.printing);
    const QList<QStringList> jobs = jobsIn(paper.page.record);
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_EQ(jobs[0].last(), "end");
    EXPECT_TRUE(jobs[0].contains("text 0,0 Untitled.tkr - Tickora Page 1/1"));
    EXPECT_EQ(jobs[1], jobs[0]) << "every job prints the whole list, font and pen set afresh";
    EXPECT_EQ(jobs[2], jobs[0]);

    paper.page.record.clear();
    // The counter still holds the 3 jobs from before, so an unchanged 3 means that nothing was
    // started.
    dlg->prints = {0};
    print();
    EXPECT_EQ(paper.jobs, 3) << "no copies asked for: no job";
    EXPECT_TRUE(dlg->questions.empty());
}

TEST_F(Printing, ToolbarButtonPrintsAsTheMenuDoes)
{
    fill({"Milk"});
    dlg->prints = {1};
    QTest::mouseClick(button("btnPrint"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dlg->printDialogsShown, 1);
    EXPECT_EQ(paper.jobs, 1);
    EXPECT_EQ(captionsPrinted(), QStringList{"Milk"});
}

TEST_F(Printing, HeadingTakesTheWindowCaptionAsThePrintStarts)
{
    // The leading digit is the tick: Tea is open, Jam is ticked. The captions are expected as Jam,
    // Tea, which is the sorted order and not that of the file.
    const QString doc = writeFile(QStringLiteral("shop list.tkr"), "0Tea\r\n1Jam\r\n");
    document().load(doc);
    dlg->prints = {1};
    print();
    EXPECT_TRUE(paper.page.record.contains("text 0,0 " + doc + " - Tickora Page 1/1"))
        << paper.page.record.join('\n').toStdString();
    EXPECT_EQ(captionsPrinted(), (QStringList{"Jam", "Tea"}));
}

TEST_F(Printing, ItemsPrintInTheOrderShown)
{
    fill({"b", "[x] c", "a"});
    // One entry for each of the two print() calls below.
    dlg->prints = {1, 1};
    print();
    EXPECT_EQ(captionsPrinted(), (QStringList{"a", "b", "c"}));
    // Ticked items now come first and each group stays alphabetical, so c moves ahead of a and b.
    action("SortByChecked")->trigger();
    paper.page.record.clear();
    print();
    EXPECT_EQ(captionsPrinted(), (QStringList{"c", "a", "b"}));
}

TEST_F(Printing, CheckedItemsAreCrossedAndEveryItemHasItsBox)
{
    fill({"[x] Bread", "Milk"});
    dlg->prints = {1};
    print();
    const QStringList r = paper.page.record;
    // The offsets below count from the caption's line. Bread is followed by pen width 1, its box,
    // pen width 5, then four move or line entries for the cross. Milk has just the pen width and
    // the box before "end".
    const qsizetype bread = r.indexOf(QRegularExpression("^text \\d+,\\d+ Bread$"));
    const qsizetype milk = r.indexOf(QRegularExpression("^text \\d+,\\d+ Milk$"));
    ASSERT_GE(bread, 0);
    ASSERT_GT(milk, bread);
    EXPECT_EQ(r.mid(bread + 1, 2).first(), "pen width 1");
    EXPECT_TRUE(r[bread + 2].startsWith("rect "));
    EXPECT_EQ(r[bread + 3], "pen width 5");
    EXPECT_EQ(r.mid(bread + 4, 4).filter(QRegularExpression("^(move|line) ")).size(), 4);
    EXPECT_EQ(r.mid(milk + 1), (QStringList{"pen width 1", r[milk + 2], "end"})) << "Milk: a box, no cross";
}

TEST_F(Printing, ListFontSetsTheRowsAndBoxes)
{
    fill({"Milk"});
    list()->setFont(testFont(20));
    dlg->prints = {1};
    print();
    const QStringList r = paper.page.record;
    ASSERT_GE(r.size(), 2);
    // Entry 0 is "begin", so the font is the first thing set in the job.
    EXPECT_EQ(r[1], QStringLiteral("font %1 20pt").arg(testFont(20).family()));
    const int h = rowHeight(20);
    ASSERT_GT(h, rowHeight(10));
    const qsizetype box = r.indexOf(QRegularExpression("rect .*"));
    ASSERT_GE(box, 0);
    // Skips "rect " and splits the rest into left, top, right and bottom. "rect 10,20 50,60" would
    // give 10, 20, 50, 60: a side of 40, right for a row height of 44.
    const QStringList corners = r[box].mid(5).split(QRegularExpression("[ ,]"));
    ASSERT_EQ(corners.size(), 4);
    EXPECT_EQ(corners[2].toInt() - corners[0].toInt(), h - 4) << "the box's side follows the font";
    EXPECT_EQ(corners[3].toInt() - corners[1].toInt(), h - 4);
}

TEST_F(Printing, TooWideItemEndsTheJobWithNothingOnItAndStopsTheCopies)
{
    // Milk alone would fit, but the record below holds no text at all: the widths are checked
    // before anything is drawn, not item by item.
    fill({"Milk", QString(300, QLatin1Char('W'))});
    dlg->prints = {3};
    dlg->answers = {mrOk};
    print();
    EXPECT_EQ(paper.jobs, 1);
    EXPECT_FALSE(paper.printing);
    const QString family = testFont(10).family();
    EXPECT_EQ(paper.page.record, (QStringList{"begin", QStringLiteral("font %1 10pt").arg(family), "pen color #000000",
                                              "pen style solid", "end"}));
    // The message box adds "in Tickora" to the text; the log entry checked next goes without it.
    EXPECT_EQ(lastError(), "There is an item too wide to print Exception in Print1 in Tickora");
    EXPECT_TRUE(logMessages().contains("There is an item too wide to print Exception in Print1"));
}

TEST_F(Printing, PageTooShortIsRefusedWithNothingDrawn)
{
    fill({"Milk"});
    paper.page.clip = {0, 0, 4800, 300}; // the margin alone is about 250 high
    dlg->prints = {2};
    dlg->answers = {mrOk};
    print();
    EXPECT_EQ(paper.jobs, 1);
    // Font and pen settings may still be recorded; what must be missing is text, boxes and
    // strokes.
    EXPECT_EQ(paper.page.record.filter(QRegularExpression("^(text|rect|line) ")), QStringList());
    EXPECT_EQ(lastError(), "The page is too short to print one row of the list Exception in Print1 in Tickora");
}

TEST_F(Printing, PrinterFailureEndsTheJobAndStopsTheCopies)
{
    QStringList items;
    for (int i = 0; i < 200; ++i)
        items << QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'));
    fill(items);
    paper.page.clip = kSmallPage;
    paper.failAfterPages = 1;
    dlg->prints = {2};
    dlg->answers = {mrOk};
    print();
    EXPECT_EQ(paper.jobs, 1);
    EXPECT_FALSE(paper.printing);
    // The job is closed even though drawing broke off in the middle of it.
    EXPECT_EQ(paper.page.record.last(), "end");
    EXPECT_EQ(lastError(), "The printer cannot start a new page EPrinter in Print1 in Tickora");
}

TEST_F(Printing, NewPagesOnlyOnThePrintersCanvas)
{
    QStringList items;
    for (int i = 0; i < 200; ++i)
        items << QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'));
    fill(items);
    paper.page.clip = kSmallPage;
    // Same page size as paper, so both canvases split the list alike and the page count can be
    // carried over.
    RecordingCanvas other(kSmallPage);
    form->DrawPrintout(other);
    // A heading is drawn at 0,0 on each page, so counting those lines counts the pages.
    const int pages = int(other.record.filter(QRegularExpression("^text 0,0 ")).size());
    ASSERT_GE(pages, 2);
    EXPECT_EQ(other.record.count("new page"), 0);
    EXPECT_TRUE(paper.page.record.isEmpty());

    // DrawPrintout is called directly here, so the test has to open and close the job itself. The
    // first page comes with the job: 3 pages would need 2 "new page" entries.
    paper.BeginDoc();
    form->DrawPrintout(paper.canvas());
    paper.EndDoc();
    EXPECT_EQ(paper.page.record.count("new page"), pages - 1);
    EXPECT_EQ(paper.page.record.last(), "end");
}

// Prints through the system's printer into a PDF file, then reads its
// pages back with poppler's pdftotext.
TEST_F(Printing, PdfThroughQPrinterHoldsHeadingsAndCaptionsPageByPage)
{
    setPrinter(nullptr); // the system's printer
    QPrinter* device = printer().device();
    ASSERT_NE(device, nullptr);
    const QString pdf = path(QStringLiteral("list.pdf"));
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setOutputFileName(pdf);
    device->setPageSize(QPageSize(QPageSize::A5));
    // The destructor also runs when an ASSERT leaves the test early, so the device does not keep
    // this test's file name.
    struct Reset {
        QPrinter* device;
        ~Reset() { device->setOutputFileName(QString()); }
    } reset{device};

    QStringList items;
    // Every third entry is ticked. Two-digit numbers make sorting as text agree with sorting by
    // number, which the checks below depend on.
    for (int i = 1; i <= 40; ++i)
        items << QStringLiteral("%1Entry %2").arg(i % 3 ? "" : "[x] ").arg(i, 2, 10, QLatin1Char('0'));
    fill(items);
    // Large type on A5 paper makes 40 rows run over more than one page.
    list()->setFont(testFont(24));
    dlg->prints = {1};
    print();
    ASSERT_TRUE(dlg->questions.empty()) << lastError().toStdString();
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);

    const QString info = runProgram(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
    // Without a match this becomes 0, and the check below fails and shows what pdfinfo printed.
    const int pages = pagesLine.match(info).captured(1).toInt();
    ASSERT_GE(pages, 2) << info.toStdString();

    // The highest entry number on the page before. If page 1 ends with Entry 12, page 2 may hold
    // nothing below 12. A repeated 12 would pass here but make the final list too long.
    int lastPageOfPrevious = 1;
    QStringList seen;
    for (int p = 1; p <= pages; ++p) {
        // The same number as first and last page extracts one page; the closing "-" sends the text
        // to standard output.
        const QString text = runProgram(QStringLiteral("pdftotext"),
                                        {"-f", QString::number(p), "-l", QString::number(p), pdf, "-"});
        EXPECT_TRUE(text.contains(QStringLiteral("Untitled.tkr - Tickora Page %1/%2").arg(p).arg(pages)))
            << "page " << p << ":\n"
            << text.toStdString();
        static const QRegularExpression entry(QStringLiteral("Entry (\\d\\d)"));
        QStringList onPage;
        for (auto it = entry.globalMatch(text); it.hasNext();)
            onPage << it.next().captured(0);
        EXPECT_FALSE(onPage.isEmpty()) << "page " << p << " is empty";
        for (const QString& e : onPage) {
            const int n = e.mid(6).toInt();
            EXPECT_GE(n, lastPageOfPrevious) << e.toStdString() << " on page " << p;
        }
        onPage.sort();
        if (!onPage.isEmpty())
            lastPageOfPrevious = onPage.last().mid(6).toInt();
        seen << onPage;
    }
    // Compared as whole lists, so a missing entry fails as well as one printed twice.
    seen.sort();
    QStringList all;
    for (int i = 1; i <= 40; ++i)
        all << QStringLiteral("Entry %1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(seen, all) << "every caption printed once, in order across the pages";
}

TEST_F(Printing, PdfIntoAMissingFolderIsReported)
{
    setPrinter(nullptr);
    QPrinter* device = printer().device();
    // The folder "gone" is not created, so the file cannot be opened when the job starts.
    const QString pdf = path(QStringLiteral("gone/list.pdf"));
    device->setOutputFormat(QPrinter::PdfFormat);
    device->setOutputFileName(pdf);
    struct Reset {
        QPrinter* device;
        ~Reset() { device->setOutputFileName(QString()); }
    } reset{device};
    fill({"Milk"});
    dlg->prints = {2};
    dlg->answers = {mrOk};
    print();
    ASSERT_EQ(dlg->questions.size(), 1u) << "one report, no second copy";
    EXPECT_EQ(lastError(), "Cannot create file " + pdf + " EFCreateError in Print1 in Tickora");
    EXPECT_FALSE(QFileInfo::exists(pdf));
}
