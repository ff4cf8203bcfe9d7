// The About dialog: its form, the About command through the dialogs seam,
// its place over the main window, and closing it with Enter and Escape.
#include "WindowFixture.h"

#include <QApplication>
#include <QTest>

namespace {

class AboutTest : public WindowFixture {
protected:
    // Shows the dialog as About does, runs `drive` on it, gives the result.
    void onAbout(std::function<void(AboutBox&)> drive)
    {
        // Only installs the handler; nothing is shown until a test triggers About1. It uses show()
        // instead of a blocking exec(), so drive can run in line and the result is read after
        // drive has closed the box. drive is copied, as it is called after onAbout has returned.
        dlg->about = [this, drive](QDialog& d) {
            EXPECT_EQ(&d, about.get());
            d.show();
            QApplication::processEvents();
            drive(*about);
            QApplication::processEvents();
            return d.result();
        };
    }
    // A real key press on the control that has the focus.
    static void press(AboutBox& d, Qt::Key key)
    {
        // Focus follows the active window, so the box is activated and the events handled before
        // the focus is read.
        d.activateWindow();
        QApplication::processEvents();
        QWidget* focused = d.focusWidget();
        ASSERT_EQ(focused, d.btnOk) << "the OK button has the focus";
        QTest::keyClick(focused, key);
    }
};

TEST_F(AboutTest, TheFormIsBuiltAsDescribed)
{
    AboutBox& d = *about;
    EXPECT_EQ(d.Caption(), QStringLiteral("About"));
    // The design figures are for 120 dpi, and int() cuts the fraction: at 96 dpi the scale is 0.8,
    // so 392 by 88 becomes 313 by 70.
    const double scale = d.logicalDpiX() / 120.0;
    EXPECT_EQ(d.size(), QSize(int(392 * scale), int(88 * scale)));
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "a fixed dialog";
    const Qt::WindowFlags flags = d.windowFlags();
    EXPECT_FALSE(flags
                 & (Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                    | Qt::WindowCloseButtonHint));

    EXPECT_EQ(d.Image1->pos(), QPoint(int(16 * scale), int(16 * scale)));
    // The place scales with the dpi but the picture does not, so this stays 32 by 32 at any scale.
    EXPECT_EQ(d.Image1->size(), QSize(32, 32)) << "sized to its picture";
    EXPECT_EQ(d.Image1->pixmap().size(), QSize(32, 32));
    EXPECT_FALSE(d.Image1->pixmap().toImage().allGray()) << "the program's icon, in colour";

    EXPECT_EQ(d.VersionLabel1->text(), QStringLiteral("V < No Data Available >")) << "test programs carry no version";
    EXPECT_EQ(d.VersionLabel1->VersionResource(), vrFileVersion);
    EXPECT_EQ(d.VersionLabel1->InfoPrefix(), QStringLiteral("V"));
    EXPECT_EQ(d.VersionLabel1->pos(), QPoint(int(108 * scale), int(18 * scale)));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Copyright \u00a9 2026 Quarvel Works"));
    EXPECT_EQ(d.Label1->pos(), QPoint(int(104 * scale), int(42 * scale)));
    EXPECT_LE(d.Label1->geometry().right(), d.width()) << "the notice fits the dialog";

    EXPECT_EQ(d.btnOk->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(d.btnOk->geometry(), QRect(int(304 * scale), int(12 * scale), int(75 * scale), int(25 * scale)));
    EXPECT_TRUE(d.btnOk->isDefault());
    EXPECT_TRUE(d.btnOk->Cancel());
    EXPECT_EQ(d.btnOk->ModalResult(), mrOk);
    EXPECT_EQ(d.btnOk->DebugLog(), nullptr);
    // With OK the only control that takes focus, press() can rely on finding it there.
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (w != d.btnOk) {
            EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->objectName().toStdString();
        }
    }
}

TEST_F(AboutTest, TheMainWindowNamesTheProductInTheCaption)
{
    // SetUp builds the box with the caption "About"; it changes once the main window is created,
    // to the Title that SetUp gave the application.
    start();
    EXPECT_EQ(about->Caption(), QStringLiteral("Tickora"));
}

TEST_F(AboutTest, AboutFromTheHelpMenuShowsItCentredAndEnterClosesIt)
{
    start();
    form->setGeometry(300, 200, 640, 420);
    QApplication::processEvents();
    QRect placed;
    // The frame is read while the box is open, as the key press then closes it.
    onAbout([&](AboutBox& d) {
        placed = d.frameGeometry();
        press(d, Qt::Key_Return);
    });
    // Drops the lines written while starting, so the check for "clicked" sees only what the About
    // command logs.
    clearLog();
    action("About1")->trigger();
    EXPECT_EQ(dlg->aboutShown, 1);
    const QRect main = form->frameGeometry();
    // Frames are compared, title bars included, and halves are cut: a 640 wide window and a 313
    // wide box give an offset of 327 / 2 = 163.
    EXPECT_EQ(placed.topLeft(), QPoint(main.left() + (main.width() - placed.width()) / 2,
                                       main.top() + (main.height() - placed.height()) / 2));
    EXPECT_EQ(about->result(), int(mrOk));
    EXPECT_FALSE(about->isVisible());
    EXPECT_FALSE(logMessages().join(QLatin1Char('\n')).contains(QStringLiteral("clicked"))) << "btnOk has no log";
}

TEST_F(AboutTest, EscapeClosesItWithTheSameResultAndItIsCentredAgainEachTime)
{
    start();
    std::vector<QPoint> places;
    // One handler serves both showings, adding one place for each.
    onAbout([&](AboutBox& d) {
        places.push_back(d.frameGeometry().topLeft());
        press(d, Qt::Key_Escape);
    });
    form->setGeometry(100, 100, 600, 400);
    QApplication::processEvents();
    action("About1")->trigger();
    EXPECT_EQ(about->result(), int(mrOk)) << "Escape presses OK, whose result is 1";
    EXPECT_FALSE(about->isVisible());

    // The size stays the same, so the centring offset does too and the box must move by exactly
    // this much; a box that kept its first place would give a difference of (0, 0).
    form->move(form->pos() + QPoint(250, 130));
    QApplication::processEvents();
    action("About1")->trigger();
    // Stops here unless both showings happened, as the next line reads both entries.
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[1] - places[0], QPoint(250, 130));
    EXPECT_EQ(about->result(), int(mrOk));
}

} // namespace
