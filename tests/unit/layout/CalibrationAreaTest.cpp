/*
 * Checks the rule that picks the part of the screen to calibrate on, and the rectangle helpers
 * beside it. ChooseCalibrationArea gets monitor rectangles with their flags, the screen's size and
 * what was recorded, and answers with an area, the monitor's position and the reason. Monitors
 * that fail IsCandidate drop out first, mirrored ones count as one, and the rest compete by rule.
 * The other tests probe the exact edges of IsCandidate, InsideArea and SameArea.
 */
#include "layout/CalibrationArea.h"

#include <gtest/gtest.h>
#include <vector>

// Stands outside the unnamed namespace so that gtest can find it through the enum's own namespace;
// a failed comparison then prints words instead of a number.
void PrintTo(AreaReason reason, std::ostream *os) {
    *os << AreaReasonText(reason);
}

namespace {

struct Case {
    const char *what;
    std::vector<MonitorPlace> monitors;
    int count; // -1 for a server without RandR 1.5, else the monitors' number
    // Position of the recorded monitor in monitors, or -1 when the record names none of them.
    int recordedMonitor;
    std::vector<ScreenArea> recordedOutput; // empty, or the one output's place
    AreaReason reason;
    // Counts the monitors that were passed over too: with a 1x1 primary in front, the chosen one
    // has position 1. It is -1 where the area comes from no monitor, as with a recorded output or
    // the whole screen.
    int monitor;
    // For Refused rows this is just a filler, as the test does not compare it.
    ScreenArea area;
};

// A screen of 1824 by 768: DUMMY0 1024x768 at the left, DUMMY1 800x600
// beside it.
constexpr ScreenArea LeftArea{0, 0, 1024, 768}, RightArea{1024, 0, 800, 600};
// The fallback when there is no monitor or no candidate. Several candidates with nothing to tell
// them apart are refused instead.
constexpr ScreenArea Whole{0, 0, 1824, 768};
// The first flag marks the primary monitor, the second one the monitor that holds the primary
// output. The constants below cover both areas with neither flag, with the first and with the
// second.
const MonitorPlace Left{LeftArea, false, false};
const MonitorPlace LeftPrimary{LeftArea, true, false};
const MonitorPlace LeftHolding{LeftArea, false, true};
const MonitorPlace Right{RightArea, false, false};
const MonitorPlace RightPrimary{RightArea, true, false};
const MonitorPlace RightHolding{RightArea, false, true};
// Left of the screen's edge, as a virtual monitor whose output went off.
const MonitorPlace OutsidePrimary{{1824, 0, 800, 600}, true, false};
// One pixel in size, so it is no candidate and its primary flag must not count.
const MonitorPlace TinyPrimary{{0, 0, 1, 1}, true, false};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

// Without state of its own; the rows are given by the instantiation below.
class CalibrationAreaTest : public ::testing::TestWithParam<Case> {};

// Among several candidates the recorded place goes before the primary flag, and the flag before
// the primary output. If none of these applies, a single remaining rectangle is taken and several
// are refused. A rule that points to a monitor outside the screen or too small is skipped, and the
// next one is tried.
TEST_P(CalibrationAreaTest, TheFirstRuleThatAppliesAmongTheCandidates) {
    const Case &c = GetParam();
    // The count goes in separately from the data because -1 has a meaning of its own that a
    // vector's size cannot express. The recorded output is passed as a pointer, null when there is
    // none.
    AreaChoice choice =
        ChooseCalibrationArea(c.monitors.data(), c.count, 1824, 768, c.recordedMonitor,
                              c.recordedOutput.empty() ? nullptr : &c.recordedOutput[0]);
    EXPECT_EQ(choice.reason, c.reason);
    EXPECT_EQ(choice.monitor, c.monitor);
    // A refusal leaves the decision to the user, so its area is not part of what is checked.
    if (c.reason != AreaReason::Refused) {
        EXPECT_EQ(choice.area.x, c.area.x);
        EXPECT_EQ(choice.area.y, c.area.y);
        EXPECT_EQ(choice.area.width, c.area.width);
        EXPECT_EQ(choice.area.height, c.area.height);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rule, CalibrationAreaTest, ::testing::Values(
    Case{"no RandR 1.5", {}, -1, -1, {}, AreaReason::NoMonitors, -1, Whole},
    Case{"no monitor at all", {}, 0, -1, {}, AreaReason::NoMonitors, -1, Whole},
    Case{"one monitor, the whole screen", {{Whole, false, false}}, 1, -1, {}, AreaReason::OnlyCandidate, 0, Whole},
    Case{"one monitor smaller than the screen", {Right}, 1, -1, {}, AreaReason::OnlyCandidate, 0, RightArea},
    Case{"one monitor, primary", {RightPrimary}, 1, -1, {}, AreaReason::Primary, 0, RightArea},
    Case{"two, the right one primary", {Left, RightPrimary}, 2, -1, {}, AreaReason::Primary, 1, RightArea},
    Case{"two, the left one primary", {LeftPrimary, Right}, 2, -1, {}, AreaReason::Primary, 0, LeftArea},
    Case{"three, the last primary", {Left, Right, {{0, 768, 640, 0}, false, false}, {{1024, 600, 640, 168}, true, false}}, 4, -1, {}, AreaReason::Primary, 3, {1024, 600, 640, 168}},
    Case{"two, none primary: none chosen", {Left, Right}, 2, -1, {}, AreaReason::Refused, -1, Whole},
    Case{"none flagged, the right one holds the primary output", {Left, RightHolding}, 2, -1, {}, AreaReason::PrimaryOutput, 1, RightArea},
    Case{"the flag before the primary output", {LeftHolding, RightPrimary}, 2, -1, {}, AreaReason::Primary, 1, RightArea},
    Case{"the recorded one before the primary", {Left, RightPrimary}, 2, 0, {}, AreaReason::Recorded, 0, LeftArea},
    Case{"the recorded one, none primary", {Left, Right}, 2, 1, {}, AreaReason::Recorded, 1, RightArea},
    Case{"a recorded monitor outside the screen is passed over", {Left, RightPrimary, {{1824, 0, 100, 100}, false, false}}, 3, 2, {}, AreaReason::Primary, 1, RightArea},
    Case{"a recorded output", {Left, RightPrimary}, 2, -1, {{0, 0, 512, 768}}, AreaReason::Recorded, -1, {0, 0, 512, 768}},
    Case{"a recorded output too small is passed over", {Left, RightPrimary}, 2, -1, {{0, 0, 63, 768}}, AreaReason::Primary, 1, RightArea},
    Case{"a primary monitor outside the screen", {Left, OutsidePrimary}, 2, -1, {}, AreaReason::OnlyCandidate, 0, LeftArea},
    Case{"a 1x1 primary monitor", {TinyPrimary, Right}, 2, -1, {}, AreaReason::OnlyCandidate, 1, RightArea},
    Case{"a primary that cannot be: the primary output", {TinyPrimary, Left, RightHolding}, 3, -1, {}, AreaReason::PrimaryOutput, 2, RightArea},
    Case{"a primary output on no candidate", {{{1824, 0, 10, 10}, false, true}, Left, Right}, 3, -1, {}, AreaReason::Refused, -1, Whole},
    Case{"no candidate: the whole screen", {OutsidePrimary, TinyPrimary}, 2, -1, {}, AreaReason::NoCandidate, -1, Whole},
    // Mirrored monitors show one rectangle: one candidate.
    Case{"two mirrored, none primary", {Left, Left}, 2, -1, {}, AreaReason::OnlyCandidate, 0, LeftArea},
    Case{"two mirrored beside a third, none primary", {Left, Left, Right}, 3, -1, {}, AreaReason::Refused, -1, Whole},
    Case{"two mirrored, the second primary", {Left, LeftPrimary}, 2, -1, {}, AreaReason::Primary, 1, LeftArea}));
// clang-format on

TEST(CandidateTest, WhollyInsideTheScreenAndAtLeastTheSmallestArea) {
    // clang-format off
    const struct {
        // The far edges are inclusive: 1024 + 800 = 1824 just fits, while 1025 + 800 = 1825 and 1
        // + 768 = 769 are over. Each side needs at least 64 pixels, so 63 fails in either axis
        // even if the other side is long.
        ScreenArea area;
        bool candidate;
    } cases[] = {
        {{0, 0, 1824, 768}, true},
        {{1024, 0, 800, 768}, true},
        {{1025, 0, 800, 768}, false},
        {{1024, 1, 800, 768}, false},
        {{-1, 0, 800, 600}, false},
        {{0, -1, 800, 600}, false},
        {{0, 0, 64, 64}, true},
        {{0, 0, 63, 600}, false},
        {{0, 0, 600, 63}, false},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(IsCandidate(c.area, 1824, 768), c.candidate)
            << c.area.width << "x" << c.area.height << "+" << c.area.x << "+" << c.area.y;
}

// The near edges belong to the area and the far ones do not, so areas side by side never share a
// point. Here x runs from 1024 to 1024 + 800 - 1 = 1823 and y from 100 to 100 + 600 - 1 = 699.
TEST(CalibrationAreaInsideTest, InsideIsFromTheOriginToJustBeforeTheFarEdges) {
    // Starts away from zero in both axes, so that a check which forgot the origin would fail.
    const ScreenArea area{1024, 100, 800, 600};
    // clang-format off
    const struct {
        // Screen coordinates, not relative to the area: 100, 100 lies outside although it is
        // smaller than the width and height.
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

// Each row expected to differ changes one measure by a single unit, so a comparison that left one
// out would fail in exactly that row.
TEST(SameAreaTest, TheSameRectangleInEveryMeasure) {
    const ScreenArea area{1024, 100, 800, 600};
    // clang-format off
    const struct {
        ScreenArea other;
        bool same;
    } cases[] = {
        {{1024, 100, 800, 600}, true},
        {{1025, 100, 800, 600}, false},
        {{1024, 101, 800, 600}, false},
        {{1024, 100, 801, 600}, false},
        {{1024, 100, 800, 601}, false},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(SameArea(area, c.other), c.same)
            << c.other.width << "x" << c.other.height << "+" << c.other.x << "+" << c.other.y;
}

} // namespace
