// NoticeLabel: what a screen reader finds of it. Readers speak a
// notification as it appears, so the label is one, named by its text, and
// hidden while it has nothing to say (an empty one would be spoken as a bare
// "notification"). What a reader really says of it is heard in the
// end-to-end test of the screen reader, over a real accessibility bus.
#include "controls/NoticeLabel.h"

#include <QAccessible>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(NoticeLabel, IsANotificationNamedByItsTextAndHiddenWithoutOne)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new NoticeLabel(&window);
    layout->addWidget(label);
    window.show();
    EXPECT_FALSE(label->isVisible()) << "nothing to say yet";

    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->role(), QAccessible::Notification);
    const struct {
        const char* text;
        bool shown;
    } steps[] = {{"1 of 2", true}, {"2 of 2", true}, {"", false}, {"Not found", true}};
    for (const auto& step : steps) {
        label->announce(QString::fromUtf8(step.text));
        EXPECT_EQ(label->isVisible(), step.shown) << step.text;
        EXPECT_EQ(notice->text(QAccessible::Name), QString::fromUtf8(step.text));
    }
    // A name given to the label speaks for it.
    label->setAccessibleName(QStringLiteral("Search result"));
    EXPECT_EQ(notice->text(QAccessible::Name), QStringLiteral("Search result"));
}

} // namespace
