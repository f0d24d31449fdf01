#include "ZelcalOnSway.h"

#include "harness/CheckCrosses.h"

#include <algorithm>
#include <csignal>

namespace {

class ZelcalOnSwayTest : public ZelcalOnSway {};

// The whole job as the session's user: one password, the program on
// Xwayland as root, admitted for the run alone, the rule in /run while the
// check waits, and in /etc once the touch confirms it.
TEST_F(ZelcalOnSwayTest, TheWholeJobAdmitsRootForTheRunAlone) {
    Session();
    if (HasFatalFailure())
        return;
    zelcal = StartZelcalAsUser(sway.display, ZelcalUsers().adminPassword);
    const Window program = CalibrationWindowOnXwayland();
    ASSERT_NE(program, None) << Said();
    EXPECT_EQ(AdmittedUsers(xw), (std::set<std::string>{user, "root"}));
    TouchCrossesOnXwayland(SwayProgram, area, Normal, SwayWorn, zelcal);
    if (HasFatalFailure())
        return;
    // No udevd here: the replug udevd would make once the rule is in /run.
    ASSERT_TRUE(WaitFor([&] { return ExistsOnSway(RunRule()) || !StillRunning(zelcal); }))
        << Said();
    ASSERT_TRUE(ExistsOnSway(RunRule())) << Said();
    Window check = None;
    ASSERT_TRUE(WaitFor([&] {
        return (check = NewOverrideRedirectWindow(xw, {program, catcher})) != None ||
               !StillRunning(zelcal);
    }));
    ASSERT_NE(check, None) << Said();
    Replug();
    ASSERT_EQ(TouchCheckCrosses(xw, check, [&](int, double x, double y) { Touch(x, y); }), 2)
        << "the check shows no cross; " << Said();
    auto end = WaitForEnd(zelcal);
    ASSERT_TRUE(end && end->exited) << Said();
    EXPECT_EQ(end->status, 0) << Said();
    EXPECT_EQ(StandardOutput(zelcal).rfind(
                  "zelcal: kept the new calibration: each touch landed within ", 0),
              0u)
        << Said();
    EXPECT_EQ(PasswordPrompts(zelcal), 1) << Said();
    EXPECT_EQ(AdmittedUsers(xw), std::set<std::string>{user});
    EXPECT_FALSE(ExistsOnSway(RunRule()));
    EXPECT_NE(ReadWholeFile(Rule()), oldRule);
    Replug();
    EXPECT_LE(WorstLanding(area, Normal, SwayWorn, "kept, after a replug"), SwayCalibratedBound);
}

// Killed outright while root's program shows its crosses: root's access
// is taken back at once, and the program goes, leaving the previous
// calibration.
TEST_F(ZelcalOnSwayTest, AKillOutrightTakesRootsAccessBack) {
    Session();
    if (HasFatalFailure())
        return;
    zelcal = StartZelcalAsUser(sway.display, ZelcalUsers().adminPassword);
    ASSERT_NE(CalibrationWindowOnXwayland(), None) << Said();
    EXPECT_EQ(AdmittedUsers(xw), (std::set<std::string>{user, "root"}));
    kill(zelcal.pid, SIGKILL);
    WaitForEnd(zelcal);
    EXPECT_TRUE(WaitFor([&] { return AdmittedUsers(xw) == std::set<std::string>{user}; }))
        << "still admitted: root";
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<Window> shown = OverrideRedirectWindows(xw);
        return std::all_of(shown.begin(), shown.end(), [&](Window w) { return w == catcher; });
    })) << "the program's window stays";
    EXPECT_EQ(ReadWholeFile(DataPath(SwayProgram.programName)), SwayOldCalibration);
    EXPECT_EQ(ReadWholeFile(Rule()), oldRule);
    EXPECT_FALSE(ExistsOnSway(RunRule()));
    Replug();
    EXPECT_EQ(SwayTouchMatrix(sway), oldMatrix);
}

} // namespace
