#include "check/CheckVerdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const ScreenArea Area{100, 50, 1024, 768};

// An error a calibration makes, affine over the area, whatever the panel
// did (an offset, a scale, a turn, a skew): given by where touches at three
// of the area's corners land, less where they should; the fourth follows.
struct Error {
    double topLeft[2], topRight[2], bottomLeft[2];
    // At (u, v), fractions of the area.
    double At(int axis, double u, double v) const {
        return topLeft[axis] + (topRight[axis] - topLeft[axis]) * u +
               (bottomLeft[axis] - topLeft[axis]) * v;
    }
    double Dx(double x, double y) const {
        return At(0, (x - Area.x) / Area.width, (y - Area.y) / Area.height);
    }
    double Dy(double x, double y) const {
        return At(1, (x - Area.x) / Area.width, (y - Area.y) / Area.height);
    }
    // An affine field is largest at a corner of the area.
    double Largest() const {
        double largest = 0;
        for (double u : {0, 1})
            for (double v : {0, 1})
                largest = std::max(largest, std::hypot(At(0, u, v), At(1, u, v)));
        return largest;
    }
};

// Whether the check's touches, each on its cross where the user sees it,
// keep a calibration that makes `error`.
bool Kept(const Error &error) {
    Target targets[CheckTargetCount];
    CheckTargets(Area, targets);
    for (int i = 0; i < CheckTargetCount; ++i) {
        const Target &t = targets[i];
        CheckOutcome verdict;
        if (JudgeTouch(targets, i, t.x + error.Dx(t.x, t.y), t.y + error.Dy(t.x, t.y), verdict) !=
            TouchInTurn::Hit)
            return false;
    }
    return true;
}

// Every affine error, from every mix of corner errors on a grid, scaled
// large and small: one more than 15 px anywhere on the area is never kept,
// one within 3 px everywhere always is.
TEST(CheckVerdictTest, KeepsWhatLandsWithin3PxAndNothingOffByMoreThan15) {
    int bad = 0, good = 0;
    const double steps[] = {-20, -11, -4, 0, 4, 11, 20};
    for (double a : steps)
        for (double b : steps)
            for (double c : steps)
                for (double d : steps)
                    for (double e : steps)
                        for (double f : steps)
                            for (double scale : {1.0, 0.85, 3 / 20.0}) {
                                const Error error{{a * scale, b * scale},
                                                  {c * scale, d * scale},
                                                  {e * scale, f * scale}};
                                if (error.Largest() > 15) {
                                    ++bad;
                                    ASSERT_FALSE(Kept(error))
                                        << a << " " << b << " " << c << " " << d << " " << e << " "
                                        << f << " x" << scale;
                                } else if (error.Largest() <= 3) {
                                    ++good;
                                    ASSERT_TRUE(Kept(error))
                                        << a << " " << b << " " << c << " " << d << " " << e << " "
                                        << f << " x" << scale;
                                }
                            }
    EXPECT_GT(bad, 1000);
    EXPECT_GT(good, 1000);
}

// The crosses sit near the area's corners, 6 % in, round in the order a
// finger goes.
TEST(CheckVerdictTest, TheCrossesGoRoundTheCorners) {
    Target targets[CheckTargetCount];
    CheckTargets({100, 20, 1000, 500}, targets);
    const Target expected[CheckTargetCount] = {{160, 50}, {1040, 50}, {1040, 490}, {160, 490}};
    for (int i = 0; i < CheckTargetCount; ++i) {
        EXPECT_DOUBLE_EQ(targets[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(targets[i].y, expected[i].y) << i;
    }
}

// A touch near the cross waited for is a hit; near the one touched just
// before it, the same cross touched again; anywhere else, a miss.
TEST(CheckVerdictTest, TakesTouchesInTurn) {
    Target targets[CheckTargetCount];
    CheckTargets(Area, targets);
    const struct {
        int current;
        double x, y;
        TouchInTurn expected;
    } cases[] = {
        {0, targets[0].x + 3, targets[0].y - 2, TouchInTurn::Hit},
        {0, targets[1].x, targets[1].y, TouchInTurn::Missed},
        {1, targets[0].x + 1, targets[0].y, TouchInTurn::Again},
        {1, targets[1].x - 8, targets[1].y, TouchInTurn::Hit},
        {2, targets[0].x, targets[0].y, TouchInTurn::Missed},
        {3, targets[2].x, targets[2].y + 5, TouchInTurn::Again},
        {3, targets[3].x + 20, targets[3].y, TouchInTurn::Missed},
    };
    for (const auto &c : cases) {
        CheckOutcome verdict;
        EXPECT_EQ(JudgeTouch(targets, c.current, c.x, c.y, verdict), c.expected)
            << "at cross " << c.current << ": " << c.x << "," << c.y;
        if (c.expected != TouchInTurn::Again) {
            EXPECT_EQ(verdict.target, c.current);
        }
    }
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
    Said{{CheckOutcome::Missed, 0, 12, 3}, "the touch on the fourth cross landed 12 px from it (0 right, 12 down; 9 at most)"},
    Said{{CheckOutcome::Kept, 1.2, -0.5, 1}, "each touch landed within 2 px of its cross (9 at most)"},
    Said{{CheckOutcome::TimeRanOut, 0, 0, 1}, "no touch came before the time ran out"}));
// clang-format on

} // namespace
