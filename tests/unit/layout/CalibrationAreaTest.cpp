#include "layout/CalibrationArea.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Case {
    const char *what;
    std::vector<MonitorGeometry> monitors;
    int chosen;
    ScreenArea area;
};

// A screen of 1824 by 768: DUMMY0 1024x768 at the left, DUMMY1 800x600
// beside it.
const MonitorGeometry Left{{0, 0, 1024, 768}, false};
const MonitorGeometry LeftPrimary{{0, 0, 1024, 768}, true};
const MonitorGeometry Right{{1024, 0, 800, 600}, false};
const MonitorGeometry RightPrimary{{1024, 0, 800, 600}, true};

TEST(CalibrationAreaTest, OneMonitorIsTheWholeScreenOfSeveralThePrimary) {
    // clang-format off
    const Case cases[] = {
        {"no RandR, or no monitor", {}, -1, {0, 0, 1824, 768}},
        {"one monitor, even one smaller than the screen", {RightPrimary}, -1, {0, 0, 1824, 768}},
        {"two, the right one primary", {Left, RightPrimary}, 1, {1024, 0, 800, 600}},
        {"two, the left one primary", {LeftPrimary, Right}, 0, {0, 0, 1024, 768}},
        {"two, none primary", {Left, Right}, -1, {0, 0, 1824, 768}},
        {"three, the last primary", {Left, Right, {{0, 768, 640, 480}, true}}, 2, {0, 768, 640, 480}},
    };
    // clang-format on
    for (const Case &c : cases) {
        ScreenArea area{-1, -1, -1, -1};
        int chosen =
            ChooseCalibrationArea(c.monitors.data(), int(c.monitors.size()), 1824, 768, area);
        EXPECT_EQ(chosen, c.chosen) << c.what;
        EXPECT_EQ(area.x, c.area.x) << c.what;
        EXPECT_EQ(area.y, c.area.y) << c.what;
        EXPECT_EQ(area.width, c.area.width) << c.what;
        EXPECT_EQ(area.height, c.area.height) << c.what;
    }
}

TEST(CalibrationAreaTest, InsideIsFromTheOriginToJustBeforeTheFarEdges) {
    const ScreenArea area{1024, 100, 800, 600};
    // clang-format off
    const struct {
        int x, y;
        bool inside;
    } cases[] = {
        {1024, 100, true}, {1823, 699, true}, {1023, 300, false}, {1824, 300, false},
        {1500, 99, false}, {1500, 700, false}, {100, 100, false},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(InsideArea(area, c.x, c.y), c.inside) << c.x << ", " << c.y;
}

} // namespace
