// How long zelcal keeps its user waiting, on each stack: from the command's
// start to the first cross (polkit's password prompt answered by the typist
// at once, so the time is zelcal's, pkexec's and polkit's own), and from the
// calibration's last touch to the check's cross on the screen; how far
// from the finger the touches land once the new calibration is kept; and
// how many times polkit asked for the password. Run it
// with --gtest_repeat=N for N rounds: each starts its server afresh. The
// screen is read back every few milliseconds, which bounds the resolution.

#include "e2e/desktop/ZelcalOnX.h"

#include "bench/Figures.h"
#include "e2e/apply/CalibrationPicture.h"
#include "e2e/desktop/ZelcalOnSway.h"
#include "harness/CheckCrosses.h"
#include "harness/MockedTouchscreen.h"
#include "harness/TextOnScreen.h"
#include "harness/TreeForEveryUser.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct StackFigures {
    const char *stack;
    std::vector<double> toFirstCross, toCheck;
    int worstKept = -1;
    int passwords = 0; // the most polkit asked for in a round
};
StackFigures onX{"X.Org, libinput (10-bit panel, zelcalpu)", {}, {}, -1, 0};
StackFigures onSway{
    "sway, Xwayland, udev rule and sway's matrix (12-bit panel, zelcals)", {}, {}, -1, 0};
StackFigures onCage{
    "cage, Xwayland, udev rule and a replug (12-bit panel, zelcals)", {}, {}, -1, 0};

void Print(const StackFigures &f) {
    std::printf("%s, %zu rounds\n", f.stack, f.toCheck.size());
    if (f.toCheck.empty())
        return;
    std::printf("  start to first cross:       median %7.1f ms, worst %7.1f ms\n",
                Median(f.toFirstCross),
                *std::max_element(f.toFirstCross.begin(), f.toFirstCross.end()));
    std::printf("  last touch to check's cross: median %7.1f ms, worst %7.1f ms\n",
                Median(f.toCheck), *std::max_element(f.toCheck.begin(), f.toCheck.end()));
    std::printf("  worst touch error kept:      %d px\n", f.worstKept);
    std::printf("  passwords asked, at most:    %d\n", f.passwords);
}

class ZelcalOnXBenchmark : public ZelcalOnX {};

TEST_F(ZelcalOnXBenchmark, OneCalibration) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    const Clock::time_point start = Clock::now();
    Start(ZelcalUsers().adminPassword);
    ASSERT_TRUE(WaitForScreen(dpy, ExpectedCalibrationScreen(dpy, PROFILE_10BIT, Whole, 0),
                              "bench-first-cross"))
        << Said();
    const double toFirstCross = Ms(Clock::now() - start);
    CalibrateAndWaitForCheck(PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    const double toCheck = Ms(Clock::now() - lastTouch);
    TouchTheCrosses();
    ASSERT_EQ(End().status, 0) << Said();
    onX.passwords = std::max(onX.passwords, PasswordPrompts(zelcal));
    onX.toFirstCross.push_back(toFirstCross);
    onX.toCheck.push_back(toCheck);
    onX.worstKept =
        std::max(onX.worstKept, KernelFixture::WorstLanding(*panel, range, Whole, "kept"));
}

class ZelcalOnWaylandBenchmark : public ZelcalOnSway {
  protected:
    // One round on the compositor's Xwayland, once the session is there.
    void OneCalibration(StackFigures &figures) {
        const Clock::time_point start = Clock::now();
        Start();
        const Window program = CalibrationWindowOnXwayland();
        ASSERT_NE(program, None) << Said();
        ASSERT_TRUE(WaitForWindow(xw, program, ExpectedCalibrationScreen(xw, SwayProgram, area, 0),
                                  "bench-wayland-first-cross"))
            << Said();
        const double toFirstCross = Ms(Clock::now() - start);
        TouchCrossesOnXwayland(SwayProgram, area, Normal, SwayWorn, zelcal);
        if (HasFatalFailure())
            return;
        const Clock::time_point lastTouch = Clock::now();
        Window check = None;
        ASSERT_TRUE(WaitFor([&] {
            return (check = NewOverrideRedirectWindow(xw, {program, catcher})) != None ||
                   !StillRunning(zelcal);
        }));
        ASSERT_NE(check, None) << Said();
        ASSERT_TRUE(WaitForRedCross(xw, check)) << Said();
        const double toCheck = Ms(Clock::now() - lastTouch);
        // Where the check's screen asks for a replug (cage), the user's.
        if (AsksForReplug(check).value_or(false)) {
            Replug();
            ASSERT_TRUE(WaitFor([&] { return RootPartReads(*panel); }));
        }
        TouchCheckCrosses(xw, check, [&](int, double x, double y) { Touch(x, y); });
        const auto end = WaitForEnd(zelcal);
        ASSERT_TRUE(end && end->exited && end->status == 0) << Said();
        figures.passwords = std::max(figures.passwords, PasswordPrompts(zelcal));
        figures.toFirstCross.push_back(toFirstCross);
        figures.toCheck.push_back(toCheck);
        figures.worstKept =
            std::max(figures.worstKept, WorstLanding(area, Normal, SwayWorn, "kept"));
    }
};

TEST_F(ZelcalOnWaylandBenchmark, OneCalibrationOnSway) {
    Session();
    if (HasFatalFailure())
        return;
    OneCalibration(onSway);
}

TEST_F(ZelcalOnWaylandBenchmark, OneCalibrationOnCage) {
    CageSession();
    if (HasFatalFailure())
        return;
    OneCalibration(onCage);
}

} // namespace

int main(int argc, char **argv) {
    ShowTreeToEveryUser(ZELCAL_BUILD_TREE, argc, argv);
    EnterMockedInputWorld(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::printf("\nzelcal, from the menu's command to a kept calibration\n");
    Print(onX);
    Print(onSway);
    Print(onCage);
    return status;
}
