#include "ZelcalOnSway.h"

#include "harness/CheckCrosses.h"

#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>

namespace {

class ZelcalOnSwayTest : public ZelcalOnSway {
  protected:
    // zelcal as the session's user, sway's socket in its environment, as a
    // session's programs have it; the socket the user's, as sway would be.
    void Start(const std::vector<std::string> &arguments = {}) {
        chmod(sway.socket.c_str(), 0777);
        chmod(sway.socket.substr(0, sway.socket.rfind('/')).c_str(), 0711);
        zelcal = StartZelcalAsUser(sway.display, ZelcalUsers().adminPassword, arguments,
                                   {"SWAYSOCK=" + sway.socket});
    }

    // The check's window, once the calibration's crosses were touched and
    // the rule put in /run, handed to libinput by a replug (no udevd here).
    Window CheckAfterCalibrating(Window program) {
        TouchCrossesOnXwayland(SwayProgram, area, Normal, SwayWorn, zelcal);
        if (HasFatalFailure())
            return None;
        EXPECT_TRUE(WaitFor([&] { return ExistsOnSway(RunRule()) || !StillRunning(zelcal); }))
            << Said();
        Window check = None;
        EXPECT_TRUE(WaitFor([&] {
            return (check = NewOverrideRedirectWindow(xw, {program, catcher})) != None ||
                   !StillRunning(zelcal);
        }));
        EXPECT_NE(check, None) << Said();
        Replug();
        return check;
    }
};

// The environment of the root part zelcal started, as the kernel has it.
std::string RootPartsEnvironment() {
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string comm = ReadWholeFile(entry.path().string() + "/comm");
        if (comm == "zelcal-root-par\n")
            return ReadWholeFile(entry.path().string() + "/environ");
    }
    return "";
}

// The whole job as the session's user, on sway's Xwayland: one password;
// zelcal draws and reads the touches itself, so Xwayland's host list is
// left as it is before, during and after; its part that runs as root has
// no DISPLAY nor XAUTHORITY; the rule is in /run while the check waits,
// and in /etc once touched; a replug lands the touches within 2 px.
TEST_F(ZelcalOnSwayTest, TheWholeJobLeavesXwaylandsHostsAsTheyAre) {
    Session();
    if (HasFatalFailure())
        return;
    const std::set<std::string> hosts = AdmittedUsers(xw);
    Start();
    const Window program = CalibrationWindowOnXwayland();
    ASSERT_NE(program, None) << Said();
    EXPECT_EQ(AdmittedUsers(xw), hosts);
    const std::string environment = RootPartsEnvironment();
    ASSERT_NE(environment, "") << "no root part runs";
    EXPECT_EQ(environment.find(std::string("\0DISPLAY=", 9)), std::string::npos);
    EXPECT_EQ(environment.find(std::string("\0XAUTHORITY=", 12)), std::string::npos);
    const Window check = CheckAfterCalibrating(program);
    if (HasFatalFailure() || check == None)
        return;
    EXPECT_EQ(AdmittedUsers(xw), hosts);
    ASSERT_EQ(TouchCheckCrosses(xw, check, [&](int, double x, double y) { Touch(x, y); }), 2)
        << "the check shows no cross; " << Said();
    auto end = WaitForEnd(zelcal);
    ASSERT_TRUE(end && end->exited) << Said();
    EXPECT_EQ(end->status, 0) << Said();
    // No udevd here: the user is told to plug the panel in again.
    EXPECT_EQ(StandardOutput(zelcal).rfind("zelcal: no udev daemon runs to take the rule now: "
                                           "unplug the panel and plug it in again\n"
                                           "zelcal: kept the new calibration: each touch landed "
                                           "within ",
                                           0),
              0u)
        << Said();
    EXPECT_EQ(PasswordPrompts(zelcal), 1) << Said();
    EXPECT_EQ(AdmittedUsers(xw), hosts);
    EXPECT_FALSE(ExistsOnSway(RunRule()));
    EXPECT_NE(ReadWholeFile(Rule()), oldRule);
    Replug();
    EXPECT_LE(WorstLanding(area, Normal, SwayWorn, "kept, after a replug"), SwayCalibratedBound);
}

// Killed outright by name while its crosses show: the host list is as it
// was, the window goes with zelcal, and its root part puts the previous
// calibration back: the data file, the rule, libinput's matrix.
TEST_F(ZelcalOnSwayTest, AKillOutrightByNameLeavesThePreviousCalibration) {
    Session();
    if (HasFatalFailure())
        return;
    const std::set<std::string> hosts = AdmittedUsers(xw);
    Start();
    ASSERT_NE(CalibrationWindowOnXwayland(), None) << Said();
    ASSERT_EQ(std::system("pkill -KILL -x zelcal"), 0);
    WaitForEnd(zelcal);
    EXPECT_EQ(AdmittedUsers(xw), hosts);
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<Window> shown = OverrideRedirectWindows(xw);
        return std::all_of(shown.begin(), shown.end(), [&](Window w) { return w == catcher; });
    })) << "the program's window stays";
    ASSERT_TRUE(WaitFor([&] {
        return !ExistsOnSway(SandboxPath("state") + "/" + SwayProgram.programName + ".pending");
    }));
    EXPECT_EQ(ReadWholeFile(DataPath(SwayProgram.programName)), SwayOldCalibration);
    EXPECT_EQ(ReadWholeFile(Rule()), oldRule);
    EXPECT_FALSE(ExistsOnSway(RunRule()));
    Replug();
    EXPECT_EQ(SwayTouchMatrix(sway), oldMatrix);
}

// sway's own calibration matrix, set in its configuration, replaces the
// rule's: the check's touches miss, and zelcal, which has the session's
// socket that pkexec would have taken from its root part, names it.
TEST_F(ZelcalOnSwayTest, SwaysOwnMatrixIsNamed) {
    Session();
    if (HasFatalFailure())
        return;
    Sway({"input", "type:touch", "calibration_matrix", "1", "0", "0", "0", "1", "0"});
    Start();
    const Window program = CalibrationWindowOnXwayland();
    ASSERT_NE(program, None) << Said();
    const Window check = CheckAfterCalibrating(program);
    if (HasFatalFailure() || check == None)
        return;
    TouchCheckCrosses(xw, check, [&](int, double x, double y) { Touch(x, y); });
    auto end = WaitForEnd(zelcal);
    ASSERT_TRUE(end && end->exited) << Said();
    EXPECT_EQ(end->status, 1);
    const std::string said = StandardError(zelcal);
    EXPECT_NE(said.find("; sway's own calibration_matrix for 'Zelcal USB Touchscreen' (1 0 0 0 1 "
                        "0) replaces the rule's ("),
              std::string::npos)
        << said;
    EXPECT_EQ(ReadWholeFile(Rule()), oldRule);
    EXPECT_FALSE(ExistsOnSway(RunRule()));
}

// The e key at the calibration's first cross: every file and rule as they
// were, none in /run, and libinput's matrix as it was once added again.
TEST_F(ZelcalOnSwayTest, TheEKeyLeavesEveryFileAndRuleAsTheyWere) {
    Session();
    if (HasFatalFailure())
        return;
    const auto etc = DirectorySnapshot(SandboxDir()), rules = DirectorySnapshot(RulesDir()),
               state = DirectorySnapshot(SandboxPath("state"));
    Start();
    const Window program = CalibrationWindowOnXwayland();
    ASSERT_NE(program, None) << Said();
    // sway here has no keyboard: the key comes as one would from it.
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.display = xw;
    key.xkey.window = program;
    key.xkey.root = DefaultRootWindow(xw);
    key.xkey.keycode = XKeysymToKeycode(xw, XK_e);
    key.xkey.same_screen = True;
    XSendEvent(xw, program, False, KeyPressMask, &key);
    XSync(xw, False);
    auto end = WaitForEnd(zelcal);
    ASSERT_TRUE(end && end->exited) << Said();
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(StandardError(zelcal),
              "zelcal: the calibration was cancelled with the e key: the calibration in effect "
              "stays as it was\n");
    EXPECT_EQ(DirectorySnapshot(SandboxDir()), etc);
    EXPECT_EQ(DirectorySnapshot(RulesDir()), rules);
    EXPECT_FALSE(ExistsOnSway(RunRule()));
    EXPECT_EQ(DirectorySnapshot(SandboxPath("state")), state);
    Replug();
    EXPECT_EQ(SwayTouchMatrix(sway), oldMatrix);
}

} // namespace
