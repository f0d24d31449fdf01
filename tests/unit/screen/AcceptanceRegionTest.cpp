/*
 * Runs touches near the limits of each calibration point's region through TouchAccepted and
 * compares the verdicts.
 */
#include "screen/AcceptanceRegion.h"

#include <gtest/gtest.h>

namespace {

TEST(AcceptanceRegionTest, BoundsAreInclusiveAndUseTheTruncatedQuarter) {
    // clang-format off
    const struct {
        // The quarter is truncated before it is multiplied: for W = 1026 it is 256, so point 0
        // takes x up to 256 and point 1 takes x from 3 * 256 = 768. Truncating 3 * 1026 / 4
        // instead would give 769 and refuse 768.
        int point, W, H, x, y;
        bool accepted;
    } cases[] = {
        {0, 1024, 768, 256, 192, true},
        {0, 1024, 768, 0, 0, true},
        {0, 1024, 768, 257, 100, false},
        {0, 1024, 768, 100, 193, false},
        {0, 1024, 768, 985, 742, false},
        {1, 1024, 768, 768, 576, true},
        {1, 1024, 768, 1023, 767, true},
        {1, 1024, 768, 767, 600, false},
        {1, 1024, 768, 800, 575, false},
        {1, 1024, 768, 52, 49, false},
        {1, 1026, 768, 768, 576, true},
        {1, 1026, 768, 767, 576, false},
        {0, 1026, 768, 256, 192, true},
        {0, 1026, 768, 257, 192, false},
        {1, 1027, 771, 768, 576, true},
        {1, 1027, 771, 768, 575, false},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(TouchAccepted(c.point, c.W, c.H, c.x, c.y), c.accepted)
            << "point " << c.point << " on " << c.W << "x" << c.H << " at " << c.x << "," << c.y;
}

} // namespace
