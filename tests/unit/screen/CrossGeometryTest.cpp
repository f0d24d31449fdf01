/*
 * Compares the six coordinates CrossArmsFor gives for a profile, screen size and point with fixed
 * pixel values.
 */
#include "screen/CrossGeometry.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(CrossGeometryTest, ArmsFromTheProfileScaledToTheScreen) {
    // clang-format off
    const struct {
        const PanelProfile &profile;
        int W, H, point;
        // In order: the horizontal arm's two x and its y, then the vertical arm's x and its two y.
        // The first row is a cross centred on 50,37 reaching 10 pixels each way. Point 1 mirrors
        // point 0 within the screen: 1023 - 50 = 973 and 767 - 37 = 730.
        CrossArms expected;
    } cases[] = {
        {PROFILE_10BIT, 1024, 768, 0, {40, 60, 37, 50, 27, 47}},
        {PROFILE_10BIT, 1024, 768, 1, {963, 983, 730, 973, 720, 740}},
        {PROFILE_12BIT, 1024, 768, 0, {65, 85, 56, 75, 46, 66}},
        {PROFILE_12BIT, 1024, 768, 1, {938, 958, 711, 948, 701, 721}},
        {PROFILE_10BIT, 1280, 1024, 0, {52, 72, 50, 62, 40, 60}},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.profile.programName) + " point " + std::to_string(c.point) +
                     " on " + std::to_string(c.W) + "x" + std::to_string(c.H));
        CrossArms got = CrossArmsFor(c.profile, c.W, c.H, c.point);
        EXPECT_EQ(got.horizontalX1, c.expected.horizontalX1);
        EXPECT_EQ(got.horizontalX2, c.expected.horizontalX2);
        EXPECT_EQ(got.horizontalY, c.expected.horizontalY);
        EXPECT_EQ(got.verticalX, c.expected.verticalX);
        EXPECT_EQ(got.verticalY1, c.expected.verticalY1);
        EXPECT_EQ(got.verticalY2, c.expected.verticalY2);
    }
}

} // namespace
