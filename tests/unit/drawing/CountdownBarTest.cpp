#include <gtest/gtest.h>

#include "drawing/CountdownBar.h"

namespace {

struct Moment {
    long left, total;
    int filled;
};

// A bar 204 pixels wide has 200 inside its frame: full at the start, empty
// at the end, in proportion between, a pixel's part counted as whole so
// that it is empty only once the time is out.
TEST(CountdownBarTest, EmptiesInProportionToTheTimeLeft) {
    // clang-format off
    const Moment cases[] = {
        {15000, 15000, 200}, {20000, 15000, 200}, {7500, 15000, 100}, {1, 15000, 1},
        {74, 15000, 1}, {75, 15000, 1}, {76, 15000, 2}, {14999, 15000, 200}, {0, 15000, 0},
        {-5, 15000, 0}, {3000, 0, 0},
    };
    // clang-format on
    for (const Moment &c : cases) {
        const CountdownBar bar = CountdownBarOf(500, 300, 204, 16, c.left, c.total);
        EXPECT_EQ(bar.filled, c.filled) << c.left << " of " << c.total;
        EXPECT_EQ(bar.outline.x, 398);
        EXPECT_EQ(bar.outline.y, 300);
        EXPECT_EQ(bar.outline.width, 204);
        EXPECT_EQ(bar.outline.height, 16);
    }
    // Never fuller as time goes.
    int last = 200;
    for (long left = 15000; left >= -100; left -= 7) {
        const int filled = CountdownBarOf(500, 300, 204, 16, left, 15000).filled;
        EXPECT_LE(filled, last) << left;
        last = filled;
    }
    // Too narrow to have an inside: never filled.
    EXPECT_EQ(CountdownBarOf(10, 10, 4, 16, 1000, 2000).filled, 0);
}

} // namespace
