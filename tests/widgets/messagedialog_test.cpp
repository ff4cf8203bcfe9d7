// The real message dialog answered with real key presses.
#include "ParamName.h"
#include "widgets/MessageDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The default lets a case write a plain key as {Qt::Key_Return}; chords such as Alt+N spell out
// their modifier.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Must differ from the result of every button used here, or a dialog that ignored its keys would
// pass for an answered one.
constexpr TModalResult kStillOpen = 99;

// Shows the platform's message dialog, presses the keys, and gives the answer (kStillOpen when the keys did not close
// it).
TModalResult answerWith(TDialogButtons buttons, const std::vector<Key>& keys)
{
    // MessageDlg blocks until the dialog ends, so the key presses are queued first and run inside
    // the dialog's own event loop.
    QTimer::singleShot(0, [keys] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Shortcuts and keyboard focus need an active window; keys sent earlier could miss their
        // button.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
        for (const Key& k : keys) {
            if (!dlg->isVisible())
                return; // a key answered before the last one
            // Through the window, as the platform delivers keys: shortcuts
            // first, then the focused widget.
            QTest::keyClick(dlg->windowHandle(), k.key, k.modifiers);
        }
        // A shortcut clicks its button with a short animation.
        if (!QTest::qWaitFor([dlg] { return !dlg->isVisible(); }, 400))
            dlg->done(kStillOpen);
    });
    return MessageDlg(QStringLiteral("Are you sure?"), dkConfirmation, buttons);
}

struct KeyCase {
    const char* name;
    TDialogButtons buttons;
    std::vector<Key> keys;
    TModalResult expected;
};

// GoogleTest finds this by argument lookup, so it stays in the namespace of KeyCase; without it a
// failure would print the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MessageDlgKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MessageDlgKeys, AnswerIsTheButtonTheKeysPress)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(answerWith(c.buttons, c.keys), c.expected) << c.name;
}

// The focus starts on the default button and Tab follows the order Yes, No, Cancel: one Tab and
// Enter give mrNo, two give mrCancel. Escape takes Cancel if there is one, else No, and leaves a
// lone Abort open. Test names are made from the case names, so these must stay distinct after
// describedName.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDlgKeys,
    ::testing::Values(KeyCase{"Enter presses the default", dbYes | dbNo, {{Qt::Key_Return}}, mrYes},
                      KeyCase{"Tab to No, Enter", dbYes | dbNo, {{Qt::Key_Tab}, {Qt::Key_Return}}, mrNo},
                      KeyCase{"Tab to No, keypad Enter", dbYes | dbNo, {{Qt::Key_Tab}, {Qt::Key_Enter}}, mrNo},
                      KeyCase{"Right arrow to No, Enter", dbYes | dbNo, {{Qt::Key_Right}, {Qt::Key_Return}}, mrNo},
                      KeyCase{"Tab to No, Space", dbYes | dbNo, {{Qt::Key_Tab}, {Qt::Key_Space}}, mrNo},
                      KeyCase{"Tab and back, Enter",
                              dbYes | dbNo,
                              {{Qt::Key_Tab}, {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Return}},
                              mrYes},
                      KeyCase{"Tab twice to Cancel, Enter",
                              dbYes | dbNo | dbCancel,
                              {{Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_Return}},
                              mrCancel},
                      KeyCase{"Overwrite question: Tab to No, Enter",
                              dbYes | dbNo | dbCancel,
                              {{Qt::Key_Tab}, {Qt::Key_Return}},
                              mrNo},
                      KeyCase{"Letter N alone", dbYes | dbNo, {{Qt::Key_N}}, mrNo},
                      KeyCase{"Letter Y alone after Tab", dbYes | dbNo, {{Qt::Key_Tab}, {Qt::Key_Y}}, mrYes},
                      KeyCase{"Alt+N", dbYes | dbNo | dbCancel, {{Qt::Key_N, Qt::AltModifier}}, mrNo},
                      KeyCase{"Letter o for No to All", dbYes | dbNoToAll | dbCancel, {{Qt::Key_O}}, mrNoToAll},
                      KeyCase{"Letter A for Abort", dbAbort, {{Qt::Key_A}}, mrAbort},
                      KeyCase{"A letter no button underlines", dbYes | dbNo, {{Qt::Key_Q}}, kStillOpen},
                      KeyCase{"Ctrl+N is no answer", dbYes | dbNo, {{Qt::Key_N, Qt::ControlModifier}}, kStillOpen},
                      KeyCase{"Escape presses No", dbYes | dbNo, {{Qt::Key_Escape}}, mrNo},
                      KeyCase{"Escape presses Cancel", dbYes | dbNo | dbCancel, {{Qt::Key_Escape}}, mrCancel},
                      KeyCase{"Escape without a cancel button", dbAbort, {{Qt::Key_Escape}}, kStillOpen},
                      KeyCase{"OK: Enter", dbOK, {{Qt::Key_Return}}, mrOk},
                      KeyCase{"OK: Escape", dbOK, {{Qt::Key_Escape}}, mrOk}),
    [](const auto& row) { return describedName(row.param.name); });

// What a screen reader finds in a window: the names of its accessible parts.
void collectNames(QAccessibleInterface* iface, QStringList& names, QStringList& buttons)
{
    // Accessible children can be null; such a branch adds nothing.
    if (!iface)
        return;
    // Other roles, such as the dialog itself, are not recorded, but their children are still
    // visited below.
    if (iface->role() == QAccessible::PushButton)
        buttons << iface->text(QAccessible::Name);
    else if (iface->role() == QAccessible::StaticText)
        names << iface->text(QAccessible::Name);
    // Depth first in child order, so the buttons are listed in the order a reader meets them,
    // which the test below compares.
    for (int i = 0; i < iface->childCount(); ++i)
        collectNames(iface->child(i), names, buttons);
}

TEST(MessageDlgAccess, TextAndButtonsAreExposed)
{
    QStringList texts, buttons;
    // Capturing the lists by reference works because MessageDlg returns only after this has run
    // and closed the dialog.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        collectNames(QAccessible::queryAccessibleInterface(dlg), texts, buttons);
        // No key is pressed in this test, so the dialog has to be ended by hand; the result is
        // ignored.
        dlg->done(kStillOpen);
    });
    MessageDlg(QStringLiteral("Are you sure?"), dkConfirmation, dbYes | dbNo);
    // Other static texts may be present, so the message only has to be among them, while the
    // buttons must match exactly and in order.
    EXPECT_TRUE(texts.contains(QStringLiteral("Are you sure?"))) << texts.join('|').toStdString();
    // Read without the ampersand that marks the underlined letter.
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
}

} // namespace
