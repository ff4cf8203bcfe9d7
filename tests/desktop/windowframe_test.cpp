// A top-level window's outer rectangle, and placing a window before its
// frame is known.
#include "desktop/WindowFrame.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

bool showAndWait(QWidget& window)
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

TEST(WindowFrame, OuterRectangleOfAFramedWindowIsItsFrames)
{
    QWidget window;
    window.setGeometry(100, 80, 300, 200);
    ASSERT_TRUE(showAndWait(window));
    ASSERT_NE(window.frameGeometry(), window.geometry()) << "the platform frames its windows";
    EXPECT_EQ(outerGeometry(&window), window.frameGeometry());

    setOuterGeometry(&window, QRect(40, 30, 500, 400));
    EXPECT_EQ(window.frameGeometry(), QRect(40, 30, 500, 400));
    moveOuter(&window, QPoint(-7, 9));
    EXPECT_EQ(window.frameGeometry(), QRect(-7, 9, 500, 400));

    int runs = 0;
    placeWhenFramed(&window, [&] { ++runs; });
    window.hide();
    ASSERT_TRUE(showAndWait(window));
    EXPECT_EQ(runs, 1) << "a framed window is placed once, at the call";
}

// Placed before it is first shown (with or without its native window made),
// the window has the outer rectangle once shown: the placement runs again
// when the window is framed. A later placement replaces a pending one, and
// one that ran on the framing does not run at later shows.
TEST(WindowFrame, PlacementBeforeTheFirstShowIsMadeAgainOnceFramed)
{
    for (const bool nativeFirst : {false, true}) {
        SCOPED_TRACE(nativeFirst ? "native window made first" : "no native window yet");
        QWidget window;
        window.setGeometry(100, 80, 300, 200);
        if (nativeFirst)
            (void)window.winId();
        int replaced = 0;
        int runs = 0;
        placeWhenFramed(&window, [&] {
            ++replaced;
            setOuterGeometry(&window, QRect(1, 2, 30, 40));
        });
        placeWhenFramed(&window, [&] {
            ++runs;
            setOuterGeometry(&window, QRect(60, 50, 420, 310));
        });
        EXPECT_EQ(replaced, 1);
        EXPECT_EQ(runs, 1) << "runs at once";

        ASSERT_TRUE(showAndWait(window));
        EXPECT_EQ(replaced, 1) << "replaced by the later placement";
        EXPECT_EQ(runs, 2) << "runs again once framed";
        EXPECT_EQ(window.frameGeometry(), QRect(60, 50, 420, 310));

        window.hide();
        ASSERT_TRUE(showAndWait(window));
        EXPECT_EQ(runs, 2);
    }
}

} // namespace
