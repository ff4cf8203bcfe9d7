// The list view over its items: column width and what reaches the screen.
#include "EventCounter.h"
#include "checklistview/ChecklistDelegate.h"
#include "checklistview/ChecklistView.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <functional>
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

// Draws each item as the style draws it whole, caption included: what the
// delegate drew before it kept its captions laid out.
class StyleDrawnDelegate : public ChecklistDelegate {
public:
    using ChecklistDelegate::ChecklistDelegate;

protected:
    void drawItem(QPainter* painter, const QStyleOptionViewItem& item) const override
    {
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    }
};

// The list as it is on screen, drawn by the given delegate.
QImage listPixels(ChecklistView& view, QAbstractItemDelegate* delegate)
{
    view.setItemDelegate(delegate);
    return view.viewport()->grab().toImage();
}

// Every item looks exactly as the style draws it, caption and all, in each
// state a row can be in and after whatever the captions' layouts depend on
// has changed.
TEST(ListViewPaint, ItemsLookAsTheStyleDrawsThem)
{
    ChecklistView view;
    view.resize(520, 200);
    ListItems* items = view.Items();
    const QStringList captions{QStringLiteral("Buy stamps"), QStringLiteral("Call the plumber"),
                               QStringLiteral("pay rent 4711"), QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e"),
                               QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627"),
                               QStringLiteral("two\nlines"), QStringLiteral("Pay the rent")};
    for (const QString& caption : captions) {
        ListItem* item = items->Add();
        item->setCaption(caption);
        item->setChecked(items->Count() % 2 == 0);
    }
    view.Relayout();
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    view.setSelected(items->Item(2));
    view.setItemFocused(items->Item(2));
    QApplication::processEvents();
    ASSERT_TRUE(view.viewport()->hasFocus() || view.hasFocus());

    auto* own = view.itemDelegate();
    StyleDrawnDelegate reference(&view);

    QPalette dark = view.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Base, QColor(0x3d, 0x3d, 0x3d));
        dark.setColor(group, QPalette::Window, QColor(0x22, 0x20, 0x20));
        dark.setColor(group, QPalette::Text, group == QPalette::Disabled ? QColor(0x80, 0x80, 0x80) : Qt::white);
        dark.setColor(group, QPalette::Highlight, QColor(0x12, 0x60, 0x8a));
        dark.setColor(group, QPalette::HighlightedText, QColor(0xf9, 0xf9, 0xf9));
    }
    QFont larger = view.font();
    larger.setPointSize(larger.pointSize() + 5);

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"light palette, an item selected with the focus", [] {}},
        {"the focus on another item, unselected", [&] { view.setItemFocused(items->Item(4)); }},
        {"dark palette", [&] { view.setPalette(dark); }},
        {"a caption renamed", [&] { items->Item(0)->setCaption(QStringLiteral("Buy more stamps")); }},
        {"a larger font", [&] {
             view.setFont(larger);
             view.Relayout();
         }},
        {"right to left", [&] { view.setLayoutDirection(Qt::RightToLeft); }},
        {"disabled", [&] { view.setEnabled(false); }},
        {"enabled, the caption in the editor", [&] {
             view.setEnabled(true);
             view.EditCaption(items->Item(2));
         }},
    };
    for (const Step& step : steps) {
        step.change();
        reference.m_itemSize = static_cast<ChecklistDelegate*>(own)->m_itemSize;
        QApplication::processEvents();
        const QImage drawn = listPixels(view, own);
        const QImage expected = listPixels(view, &reference);
        view.setItemDelegate(own);
        ASSERT_FALSE(drawn.isNull()) << step.what;
        EXPECT_TRUE(drawn == expected) << step.what;
    }
}

} // namespace

