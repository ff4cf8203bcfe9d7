// The list view over its items: column width and what reaches the screen.
#include "EventCounter.h"
#include "checklistview/ChecklistView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ListViewWidth, TheWidestCaptionAlwaysFits)
{
    // Many long captions of narrow letters, and one shorter caption of wide
    // letters at the end: the widest is not among the longest.
    struct Case {
        int narrowCount;
        int narrowLength;
        QString widest;
    };
    const Case cases[] = {
        {10, 40, QString(35, QLatin1Char('W'))},
        {2000, 40, QString(35, QLatin1Char('W'))},
        {2000, 40, QString(20, QLatin1Char('W'))},
        {3, 10, QStringLiteral("\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9\u00c9 wide \u4e2d\u6587\u5b57")},
    };
    for (const Case& c : cases) {
        ChecklistView view;
        view.resize(400, 300);
        ListItems* items = view.Items();
        items->BeginUpdate();
        for (int i = 0; i < c.narrowCount; ++i)
            items->Add()->setCaption(QString(c.narrowLength, QLatin1Char('i')));
        ListItem* wide = items->Add();
        wide->setCaption(c.widest);
        items->EndUpdate();
        view.Relayout();
        const int needed = view.fontMetrics().horizontalAdvance(c.widest);
        EXPECT_GE(view.LabelRect(wide).width(), needed) << c.narrowCount << " " << c.widest.toStdString();
        // A caption that grows wider later widens the columns too.
        ListItem* first = items->Item(0);
        first->setCaption(c.widest + c.widest);
        view.Relayout();
        EXPECT_GE(view.LabelRect(first).width(), view.fontMetrics().horizontalAdvance(c.widest + c.widest));
    }
}

TEST(ListViewUpdate, ChangesInsideABulkUpdateAreRepainted)
{
    ChecklistView view;
    view.resize(400, 300);
    ListItems* items = view.Items();
    for (const char* caption : {"a", "b", "c"})
        items->Add()->setCaption(QString::fromLatin1(caption));
    for (int i = 0; i < items->Count(); ++i)
        items->Item(i)->setChecked(true);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();

    EventCounter counter(QEvent::Paint);
    view.viewport()->installEventFilter(&counter);
    // Clearing every box in one bulk update moves nothing, so the list is
    // not laid out again; the boxes must be repainted all the same.
    items->BeginUpdate();
    for (int i = 0; i < items->Count(); ++i)
        items->Item(i)->setChecked(false);
    items->EndUpdate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.count > 0; }, 1000));
    EXPECT_EQ(items->CheckedCount(), 0);
}

class CountingView : public ChecklistView {
public:
    int layouts = 0;
    void doItemsLayout() override
    {
        ++layouts;
        ChecklistView::doItemsLayout();
    }
    // Lays the list out now if QListView has put a layout off (it does so
    // for 100 ms after a resize), instead of waiting for its timer.
    void runPendingLayout() { executeDelayedItemsLayout(); }
};

// A large list is laid out in full each time: before the window is on
// screen the layout waits for the view's real size, and a layout that would
// come out the same as the last is not done again.
TEST(ListViewLayout, LaysOutOnScreenAndOnlyWhenSomethingChanged)
{
    CountingView view;
    view.resize(400, 300);
    ListItems* items = view.Items();
    BulkUpdate update(items);
    for (int i = 0; i < 500; ++i)
        items->Add()->setCaption(QStringLiteral("item %1").arg(i));
    update.end();
    view.Relayout();
    EXPECT_EQ(view.layouts, 0) << "not on screen yet";

    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.layouts > 0; }, 1000));
    ASSERT_TRUE(view.horizontalScrollBar()->isVisible()) << "the list must need more columns than fit";
    // Whatever the scroll bar's coming set off is dispatched, and a layout
    // it put off is done at once: the count sees both without a wait.
    QApplication::sendPostedEvents();
    view.runPendingLayout();
    EXPECT_EQ(view.layouts, 1) << "the scroll bar that came changes nothing";
    const ListItem* last = items->Item(items->Count() - 1);
    const QRect lastRect = view.LabelRect(last);
    EXPECT_EQ(view.GetItemAt(lastRect.center().x(), lastRect.center().y()), last);

    const int shown = view.layouts;
    view.Relayout();
    view.Relayout();
    EXPECT_EQ(view.layouts, shown) << "nothing changed";

    const QString wider(60, QLatin1Char('W'));
    items->Item(0)->setCaption(wider);
    view.Relayout();
    EXPECT_EQ(view.layouts, shown + 1) << "a wider caption widens the columns";
    EXPECT_GE(view.LabelRect(items->Item(0)).width(), view.fontMetrics().horizontalAdvance(wider));

    ListItem* added = items->Add();
    added->setCaption(QStringLiteral("added"));
    view.Relayout();
    EXPECT_GT(view.layouts, shown + 1) << "one item more";
    const QRect addedRect = view.LabelRect(added);
    EXPECT_EQ(view.GetItemAt(addedRect.center().x(), addedRect.center().y()), added);
}

} // namespace

