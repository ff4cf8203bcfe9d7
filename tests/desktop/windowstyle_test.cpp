// Which platforms can keep a window above the others.
#include "desktop/WindowStyle.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* platform;
    bool canStayOnTop;
};

class StayOnTopPlatform : public ::testing::TestWithParam<Case> {};

TEST_P(StayOnTopPlatform, OnlyWaylandCannot)
{
    EXPECT_EQ(canStayOnTop(QString::fromLatin1(GetParam().platform)), GetParam().canStayOnTop);
}

INSTANTIATE_TEST_SUITE_P(Cases, StayOnTopPlatform,
                         // X (also Xwayland on a Wayland desktop: its window manager decides) and the others can;
                         // Qt's Wayland plugins, with or without a named client buffer integration, cannot.
                         ::testing::Values(Case{"xcb", true}, Case{"windows", true}, Case{"cocoa", true},
                                           Case{"offscreen", true}, Case{"wayland", false}, Case{"wayland-egl", false},
                                           Case{"wayland-xcomposite-egl", false}),
                         [](const auto& row) {
                             std::string name = row.param.platform;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
