// Where the About dialog goes over the main window (AboutBox::positionOver).
#include "window/AboutBox.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QRect mainFrame;
    QSize dialog;
    QPoint expected;
};

class AboutPlacement : public ::testing::TestWithParam<Case> {};

TEST_P(AboutPlacement, CentresOverTheMainWindowsFrame)
{
    EXPECT_EQ(AboutBox::positionOver(GetParam().mainFrame, GetParam().dialog), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AboutPlacement,
    ::testing::Values(Case{"Centred", QRect(100, 50, 600, 400), QSize(400, 120), QPoint(200, 190)},
                      Case{"OddDifferenceRoundsDown", QRect(0, 0, 601, 401), QSize(400, 120), QPoint(100, 140)},
                      // Wider by 3: -3 div 2 is -1 (toward zero), not -2.
                      Case{"WiderByThreeGoesOnePixelLeft", QRect(100, 50, 397, 117), QSize(400, 120), QPoint(99, 49)},
                      Case{"WiderByOne", QRect(100, 50, 399, 119), QSize(400, 120), QPoint(100, 50)},
                      Case{"SameSize", QRect(7, 9, 400, 120), QSize(400, 120), QPoint(7, 9)},
                      // Left of or above the first screen, or on a second screen: not pulled back.
                      Case{"OffScreenLeft", QRect(-500, -300, 600, 400), QSize(400, 120), QPoint(-400, -160)},
                      Case{"SecondScreen", QRect(2000, 100, 600, 400), QSize(400, 120), QPoint(2100, 240)},
                      Case{"TinyMainWindow", QRect(10, 10, 1, 1), QSize(400, 120), QPoint(-189, -49)}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
