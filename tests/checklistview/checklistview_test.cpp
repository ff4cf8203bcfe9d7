// The list view over its items: column width and what reaches the screen.
#include "EventCounter.h"
#include "FindGate.h"
#include "checklistview/ChecklistDelegate.h"
#include "checklistview/ChecklistView.h"
#include "checklistview/KnownCaptions.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <map>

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

// A caption longer than any screen is shown as its first part: a million
// characters were shaped and drawn whole, into a picture of the row as wide
// as all of them (hundreds of megabytes).
TEST(ListViewWidth, AHugeCaptionIsShownAsItsFirstPart)
{
    ChecklistView view;
    view.resize(400, 300);
    ListItem* huge = view.Items()->Add();
    huge->setCaption(QString(1000000, QLatin1Char('m')));
    view.Relayout();
    const int shown = view.fontMetrics().horizontalAdvance(ChecklistDelegate::shownCaption(huge->Caption()));
    EXPECT_GE(view.LabelRect(huge).width(), shown);
    EXPECT_LT(view.LabelRect(huge).width(), 2 * shown) << "the columns are as wide as what is shown";
    view.show();
    EXPECT_FALSE(view.viewport()->grab().isNull());

    struct Case {
        QString caption;
        QString shown;
    };
    const QString pair = QStringLiteral("\U0001F600");
    const qsizetype n = ChecklistDelegate::kShownChars;
    const Case cases[] = {
        {QStringLiteral("Milk"), QStringLiteral("Milk")},
        {QString(n, QLatin1Char('a')), QString(n, QLatin1Char('a'))},
        {QString(n + 1, QLatin1Char('a')), QString(n, QLatin1Char('a')) + QChar(0x2026)},
        // The cut does not split a character outside the basic plane.
        {QString(n - 1, QLatin1Char('a')) + pair + pair, QString(n - 1, QLatin1Char('a')) + QChar(0x2026)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChecklistDelegate::shownCaption(c.caption), c.shown) << c.caption.size();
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

// `count` items named "item 0", "item 1" and so on, added in one bulk update.
void fill(ListItems* items, int count)
{
    BulkUpdate update(items);
    for (int i = 0; i < count; ++i)
        items->Add()->setCaption(QStringLiteral("item %1").arg(i));
}

// `view` on screen, active, with `count` items laid out: false when the
// window never became active.
bool showFilled(ChecklistView& view, int count)
{
    view.resize(400, 300);
    fill(view.Items(), count);
    view.Relayout();
    view.show();
    view.activateWindow();
    return QTest::qWaitForWindowActive(&view);
}

class CountingView : public ChecklistView {
public:
    int layouts = 0;
    void doItemsLayout() override
    {
        ++layouts;
        ChecklistView::doItemsLayout();
    }
    // Runs a layout the item view has put off, instead of waiting for its timer.
    void runPendingLayout() { executeDelayedItemsLayout(); }
};

// The items are laid out (and the list repainted) when their count, their
// size or the room for a column changed, and not otherwise: not for a scroll
// bar coming, not for a Relayout that changes nothing.
TEST(ListViewLayout, LaysOutOnlyWhenSomethingChanged)
{
    CountingView view;
    view.resize(400, 300);
    ListItems* items = view.Items();
    fill(items, 500);
    view.Relayout();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.horizontalScrollBar()->isVisible()) << "the list must need more columns than fit";
    QApplication::sendPostedEvents();
    view.runPendingLayout();
    const int shown = view.layouts;
    const ListItem* last = items->Item(items->Count() - 1);
    const QRect lastRect = view.LabelRect(last);
    EXPECT_EQ(view.GetItemAt(lastRect.center().x(), lastRect.center().y()), last);
    EXPECT_FALSE(view.viewport()->rect().contains(lastRect)) << "the last item is out of sight, to the right";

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
    EXPECT_EQ(view.layouts, shown + 2) << "one item more";
    view.MakeVisible(added);
    const QRect addedRect = view.LabelRect(added);
    // Columns are wider than the view now: the caption starts in sight.
    EXPECT_TRUE(view.viewport()->rect().contains(addedRect.topLeft()));
    EXPECT_EQ(view.GetItemAt(addedRect.center().x(), addedRect.center().y()), added);
}

// The list scrolls sideways, so the wheel turns it sideways.
TEST(ListViewLayout, TheWheelScrollsAcross)
{
    ChecklistView view;
    ASSERT_TRUE(showFilled(view, 500));
    const QPoint at = view.viewport()->rect().center();
    QWheelEvent down(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &down);
    EXPECT_GT(view.horizontalScrollBar()->value(), 0);
}

// Keys and the mouse on the shown list: the view's own layout takes the
// focus and the selection where the columns put the items.
TEST(ListViewLayout, KeysAndClicksFollowTheColumns)
{
    ChecklistView view;
    ASSERT_TRUE(showFilled(view, 40));
    ListItems* items = view.Items();
    view.setFocus();
    const int rows = view.itemsLayout().rowsPerColumn();
    ASSERT_GT(rows, 2);
    ASSERT_LT(rows, 20) << "the items must take more than one column";
    view.setCurrentIndex(items->index(0));
    struct Step {
        Qt::Key key;
        int row;
    };
    const Step steps[] =
        {{Qt::Key_Right, rows},    {Qt::Key_Down, rows + 1},           {Qt::Key_PageDown, 2 * rows - 1},
         {Qt::Key_Down, 2 * rows}, {Qt::Key_Up, 2 * rows - 1},         {Qt::Key_Left, rows - 1},
         {Qt::Key_End, 39},        {Qt::Key_PageUp, 39 / rows * rows}, {Qt::Key_Home, 0}};
    for (const Step& step : steps) {
        QTest::keyClick(&view, step.key);
        EXPECT_EQ(view.currentIndex().row(), step.row) << "after key " << step.key;
    }
    ListItem* target = items->Item(rows + 2);
    const QRect label = view.LabelRect(target);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, label.center());
    EXPECT_EQ(view.Selected(), target);
    EXPECT_EQ(view.ItemFocused(), target);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(view.viewport()->width() - 2, 2));
    EXPECT_EQ(view.Selected(), nullptr) << "a click beside the items selects none";
}

// The duplicate-name check finds what a plain walk through every caption
// finds, whatever happened to the list before: renames, deletes, additions,
// the list emptied and filled again, captions in other letter cases.
TEST(ListViewFind, FindCaptionAgreesWithAWalkThroughTheList)
{
    ChecklistView view;
    ListItems* items = view.Items();
    const QStringList words = {QStringLiteral("Milk"),
                               QStringLiteral("milk"),
                               QStringLiteral("Caf\u00e9"),
                               QStringLiteral("CAF\u00c9"),
                               QStringLiteral("\u03a3\u03bf\u03c6\u03b9\u03b1"),
                               QStringLiteral("bread"),
                               QStringLiteral("eggs 12"),
                               QStringLiteral("Eggs 21"),
                               QStringLiteral("\U00010400x"),
                               QString()};
    const auto walk = [&](int start, const QString& value) -> ListItem* {
        const int n = items->Count();
        for (int step = 1; step < n + 1; ++step) {
            const int i = (start + step) % n;
            if (i == start)
                break;
            if (QAnyStringView::compare(items->Item(i)->Text(), value, Qt::CaseInsensitive) == 0)
                return items->Item(i);
        }
        return nullptr;
    };
    std::uint32_t seed = 7;
    const auto next = [&](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    int completed = 0; // bulk updates gone through, and the filter asked after them
    for (int step = 0; step < 3000; ++step) {
        const std::uint32_t op = next(100);
        if (op < 40 || items->Count() == 0) {
            items->Add()->setCaption(words[int(next(std::uint32_t(words.size())))] + QString::number(next(30)));
        } else if (op < 75) {
            items->Item(int(next(std::uint32_t(items->Count()))))
                ->setCaption(words[int(next(std::uint32_t(words.size())))] + QString::number(next(30)));
        } else if (op < 97) {
            items->Delete(int(next(std::uint32_t(items->Count()))));
        } else if (op < 98) {
            // A bulk update setting as many captions as a load does: the
            // list is gone through afterwards, between events.
            BulkUpdate bulk(items);
            for (int k = 0; k < 1500; ++k)
                items->Item(int(next(std::uint32_t(items->Count()))))
                    ->setCaption(words[int(next(std::uint32_t(words.size())))] + QString::number(next(30)));
            bulk.end();
            if (next(2) == 0) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return view.knownCaptions().complete(); }, 2000));
                ++completed;
            }
        } else {
            items->Clear();
        }
        if (step % 500 == 0)
            view.Relayout(); // the widths gone through now and then, as on screen
        const int n = items->Count();
        if (n == 0)
            continue;
        for (int probe = 0; probe < 4; ++probe) {
            const int start = int(next(std::uint32_t(n)));
            const QString value = words[int(next(std::uint32_t(words.size())))].toUpper() + QString::number(next(30));
            ASSERT_EQ(view.FindCaption(start, value), walk(start, value))
                << "step " << step << ", " << value.toStdString();
        }
    }
    EXPECT_GT(completed, 3);
    EXPECT_TRUE(view.knownCaptions().complete()
                || QTest::qWaitFor([&] { return view.knownCaptions().complete(); }, 2000));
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
    const QStringList captions{QStringLiteral("Buy stamps"),
                               QStringLiteral("Call the plumber"),
                               QStringLiteral("pay rent 4711"),
                               QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e"),
                               QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627"),
                               QStringLiteral("two\nlines"),
                               QStringLiteral("Pay the rent")};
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
        {"a larger font",
         [&] {
             view.setFont(larger);
             view.Relayout();
         }},
        {"right to left", [&] { view.setLayoutDirection(Qt::RightToLeft); }},
        {"disabled", [&] { view.setEnabled(false); }},
        {"enabled, the caption in the editor",
         [&] {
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

// What is on screen after the focus leaves the list for another widget and
// comes back is what a fresh paint of the list shows: the focus mark gone
// and back, and where the palette's inactive colours differ, every row
// redrawn in them.
TEST(ListViewPaint, TheFocusComingAndGoingLeavesWhatAFreshPaintShows)
{
    QWidget window;
    auto* view = new ChecklistView(&window);
    auto* other = new QLineEdit(&window);
    view->setGeometry(0, 0, 420, 200);
    other->setGeometry(0, 210, 420, 24);
    window.resize(420, 240);
    fill(view->Items(), 60);
    view->Relayout();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ListItems* items = view->Items();
    view->setSelected(items->Item(3));
    view->setItemFocused(items->Item(3));

    // What the window shows of the list, as last painted.
    const auto shown = [&] {
        QApplication::processEvents();
        const QPoint at = view->viewport()->mapTo(&window, QPoint(0, 0));
        return window.screen()
            ->grabWindow(window.winId(), at.x(), at.y(), view->viewport()->width(), view->viewport()->height())
            .toImage();
    };
    const auto fresh = [&] {
        view->viewport()->repaint();
        return shown();
    };
    QPalette differing = view->palette();
    differing.setColor(QPalette::Inactive, QPalette::Text, QColor(0x80, 0, 0));
    differing.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0, 0x80, 0));
    QPalette same = view->palette();
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::Highlight, QPalette::HighlightedText, QPalette::Base})
        same.setColor(QPalette::Inactive, role, same.color(QPalette::Active, role));
    for (const QPalette& colours : {same, differing}) {
        const bool differs = !colours.isEqual(QPalette::Active, QPalette::Inactive);
        view->setPalette(colours);
        view->setFocus();
        const QImage focused = fresh();
        other->setFocus();
        const QImage left = shown();
        EXPECT_FALSE(left == focused) << "the focus mark goes; inactive colours differ: " << differs;
        EXPECT_TRUE(left == fresh()) << "inactive colours differ: " << differs;
        view->setFocus();
        const QImage back = shown();
        EXPECT_TRUE(back == focused) << "inactive colours differ: " << differs;
        EXPECT_TRUE(back == fresh()) << "inactive colours differ: " << differs;
    }
}

// Typing a name repaints the editor, not the rows under it: a letter costs
// the same whatever the list holds.
TEST(ListViewPaint, TypingIntoTheEditorLeavesTheRowsUnpainted)
{
    ChecklistView view;
    ASSERT_TRUE(showFilled(view, 40));
    view.setFocus();
    view.EditCaption(view.Items()->Item(2));
    QApplication::processEvents();
    auto* editor = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    EventCounter rows(QEvent::Paint);
    EventCounter typed(QEvent::Paint);
    view.viewport()->installEventFilter(&rows);
    editor->installEventFilter(&typed);
    for (const char* letters : {"a", "b", "c"}) {
        QTest::keyClicks(editor, QString::fromLatin1(letters));
        QApplication::processEvents();
    }
    EXPECT_GT(typed.count, 0) << "the editor shows the letters";
    EXPECT_EQ(rows.count, 0);
}

// Letters typed in a long list are looked for a slice at a time (here a
// thousand items each), and once the event loop has run the item selected
// is the one a search in one piece selects. In the
// captions below "b" is followed by banana, blueberry and bluebell, "a" by
// apple and avocado; a "|" in the keys is a pause longer than the typing
// interval.
TEST(ListViewTypeAhead, ASlicedSearchSelectsWhatTheWholeSearchWould)
{
    constexpr int kCount = 20000;
    const std::map<int, QString> named = {{500, "apple"},      {3000, "banana"},  {9000, "blueberry"},
                                          {15000, "bluebell"}, {18000, "cherry"}, {19990, "avocado"}};
    struct Case {
        const char* name;
        int current;
        const char* keys;
        int selected;
    };
    const Case cases[] = {
        {"a letter", 0, "b", 3000},
        {"letters add up", 0, "blu", 9000},
        {"the same letter goes on", 0, "bb", 9000},
        {"the same letter three times", 0, "bbb", 15000},
        {"the same letter past the last wraps", 16000, "bb", 9000},
        {"past the end to the start", 19995, "a", 500},
        {"the current item is passed over", 3000, "b", 9000},
        {"nothing starts with it", 0, "q", 0},
        {"letters that add up to nothing", 0, "bq", 3000},
        {"after a pause a search starts anew", 0, "b|c", 18000},
        {"upper case finds lower", 0, "BLUEBE", 9000},
    };
    for (const Case& c : cases) {
        ChecklistView view;
        view.resize(400, 300);
        ListItems* items = view.Items();
        items->BeginUpdate();
        for (int i = 0; i < kCount; ++i) {
            const auto it = named.find(i);
            items->Add()->setCaption(it != named.end() ? it->second : QStringLiteral("item %1").arg(i));
        }
        items->EndUpdate();
        view.Relayout();
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setTypeAheadSliceItems(1000);
        view.setCurrentIndex(items->index(c.current));
        int told = 0;
        QObject::connect(&view, &ChecklistView::keyChanged, [&told] { ++told; });
        const QStringList typed = QString::fromLatin1(c.keys).split(QLatin1Char('|'));
        for (const QString& letters : typed) {
            if (&letters != &typed.constFirst())
                QTest::qWait(QApplication::keyboardInputInterval() + 50);
            QTest::keyClicks(&view, letters);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isTypeAheadPending(); }, 5000)) << c.name;
        EXPECT_EQ(view.currentIndex().row(), c.selected) << c.name;
        if (c.selected != c.current) {
            EXPECT_EQ(view.Selected(), items->Item(c.selected)) << c.name;
            EXPECT_GT(told, 0) << c.name << ": the window hears of the item selected";
        }
    }
}

// Another item made current while letters are still looked for wins: the
// search ends where the user went.
TEST(ListViewTypeAhead, AKeyThatMovesOnEndsTheSearch)
{
    ChecklistView view;
    ASSERT_TRUE(showFilled(view, 20000));
    view.setTypeAheadSliceItems(1000);
    ListItems* items = view.Items();
    items->Item(15000)->setCaption(QStringLiteral("zebra"));
    view.setCurrentIndex(items->index(0));
    QTest::keyClicks(&view, "z");
    ASSERT_TRUE(view.isTypeAheadPending()) << "the key returns before the search ends";
    EXPECT_EQ(view.currentIndex().row(), 0);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_FALSE(view.isTypeAheadPending());
    QApplication::processEvents();
    EXPECT_EQ(view.currentIndex().row(), 1);
}

// A long list is searched on the worker; a caption set while it reads the
// list as it was is found: the list is searched again as it is now.
TEST(ListViewTypeAhead, ACaptionSetWhileTheWorkerSearchesIsFound)
{
    ChecklistView view;
    ASSERT_TRUE(showFilled(view, 20000));
    view.setTypeAheadSliceItems(1000);
    ListItems* items = view.Items();
    items->Item(15000)->setCaption(QStringLiteral("zebra"));
    view.setCurrentIndex(items->index(0));
    FindGate gate;
    QTest::keyClicks(&view, "z");
    ASSERT_TRUE(gate.arrived(1));
    items->Item(500)->setCaption(QStringLiteral("zoo"));
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isTypeAheadPending(); }, 5000));
    EXPECT_EQ(view.currentIndex().row(), 500);
    EXPECT_EQ(gate.count(), 2);
}

} // namespace
