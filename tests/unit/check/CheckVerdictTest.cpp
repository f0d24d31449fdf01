#include "check/CheckVerdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const ScreenArea Area{100, 50, 1024, 768};

// An error a calibration makes: affine along each axis, as its arithmetic
// is. Where a touch at (x, y) on the area lands, less where it should.
struct Error {
    double left, right, top, bottom; // x error at the left and right edges, y at the top and bottom
    double At(double from, double to, double position, double length) const {
        return from + (to - from) * position / length;
    }
    double Dx(double x) const { return At(left, right, x - Area.x, Area.width); }
    double Dy(double y) const { return At(top, bottom, y - Area.y, Area.height); }
    double Largest() const {
        return std::max({std::hypot(left, top), std::hypot(left, bottom), std::hypot(right, top),
                         std::hypot(right, bottom)});
    }
};

// Whether the check's touches, each on its cross where the user sees it,
// keep a calibration that makes `error`.
bool Kept(const PanelProfile &profile, const Error &error) {
    Target targets[CheckTargetCount];
    CheckTargets(Area, profile, targets);
    for (int i = 0; i < CheckTargetCount; ++i) {
        const Target &t = targets[i];
        if (TouchVerdict(t, i, t.x + error.Dx(t.x), t.y + error.Dy(t.y)).kind != CheckOutcome::Kept)
            return false;
    }
    return true;
}

// Every error of the calibration's kind, from every mix of edge errors on a
// grid: one more than 15 px anywhere on the area is never kept, one within
// 3 px everywhere always is.
TEST(CheckVerdictTest, KeepsWhatLandsWithin3PxAndNothingOffByMoreThan15) {
    for (const PanelProfile *profile : PanelProfiles) {
        int bad = 0, good = 0;
        for (double left = -24; left <= 24; left += 3)
            for (double right = -24; right <= 24; right += 3)
                for (double top = -24; top <= 24; top += 3)
                    for (double bottom = -24; bottom <= 24; bottom += 3) {
                        for (double scale : {1.0, 3 / 24.0}) {
                            const Error e{left * scale, right * scale, top * scale, bottom * scale};
                            if (e.Largest() > 15) {
                                ++bad;
                                EXPECT_FALSE(Kept(*profile, e))
                                    << profile->programName << ": " << e.left << " " << e.right
                                    << " " << e.top << " " << e.bottom;
                            } else if (e.Largest() <= 3) {
                                ++good;
                                EXPECT_TRUE(Kept(*profile, e))
                                    << profile->programName << ": " << e.left << " " << e.right
                                    << " " << e.top << " " << e.bottom;
                            }
                        }
                    }
        EXPECT_GT(bad, 0);
        EXPECT_GT(good, 0);
    }
}

// The crosses sit in the corners the calibration's crosses leave, as far
// in as those: top-right first.
TEST(CheckVerdictTest, TheCrossesAreTopRightThenBottomLeft) {
    Target targets[CheckTargetCount];
    CheckTargets({0, 0, 1023, 1023}, PROFILE_10BIT, targets);
    EXPECT_DOUBLE_EQ(targets[0].x, 973);
    EXPECT_DOUBLE_EQ(targets[0].y, 50);
    EXPECT_DOUBLE_EQ(targets[1].x, 50);
    EXPECT_DOUBLE_EQ(targets[1].y, 973);
}

TEST(CheckVerdictTest, TheToleranceIsADistance) {
    const Target t{500, 400};
    EXPECT_EQ(TouchVerdict(t, 0, 500 + 9, 400).kind, CheckOutcome::Kept);
    EXPECT_EQ(TouchVerdict(t, 0, 500 + 6, 400 + 6).kind, CheckOutcome::Kept);
    EXPECT_EQ(TouchVerdict(t, 0, 500 + 7, 400 - 6).kind, CheckOutcome::Missed);
    EXPECT_EQ(TouchVerdict(t, 0, 500 - 9.5, 400).kind, CheckOutcome::Missed);
}

// The countdown says the whole time at its start, however soon after it is
// drawn, and 1 in its last second, never 0.
TEST(CheckVerdictTest, TheCountdownSaysTheSecondsBegun) {
    const struct {
        long milliseconds;
        int shown;
    } cases[] = {{15000, 15}, {14995, 15}, {14001, 15}, {14000, 14},
                 {1001, 2},   {1000, 1},   {999, 1},    {1, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(SecondsShown(c.milliseconds), c.shown) << c.milliseconds;
}

struct Said {
    CheckOutcome outcome;
    const char *text;
};

class OutcomeTextTest : public ::testing::TestWithParam<Said> {};

TEST_P(OutcomeTextTest, SaysWhy) {
    char text[256];
    OutcomeText(GetParam().outcome, text, sizeof text);
    EXPECT_EQ(std::string(text), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outcomes, OutcomeTextTest, ::testing::Values(
    Said{{CheckOutcome::Missed, 29, 12, 1, }, "the touch on the second cross landed 31 px from it (29 right, 12 down; 9 at most)"},
    Said{{CheckOutcome::Missed, -3, -40, 0}, "the touch on the first cross landed 40 px from it (3 left, 40 up; 9 at most)"},
    Said{{CheckOutcome::Kept, 1.2, -0.5, 1}, "each touch landed within 2 px of its cross (9 at most)"},
    Said{{CheckOutcome::TimeRanOut, 0, 0, 1}, "no touch came before the time ran out"}));
// clang-format on

} // namespace
