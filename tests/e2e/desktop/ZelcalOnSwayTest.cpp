#include "ZelcalOnSway.h"

#include "EndingPicture.h"
#include "harness/BuildProcesses.h"
#include "harness/CheckCrosses.h"

#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/stat.h>

namespace {

class ZelcalOnSwayTest : public ZelcalOnSway {
  protected:
    // zelcal as the session's user, sway's socket in its environment, as a
    // session's programs have it; the socket the user's, as sway would be.
    void Start(const std::vector<std::string> &arguments = {},
               const std::string &password = ZelcalUsers().adminPassword,
               std::vector<std::string> environment = {}) {
        chmod(sway.socket.c_str(), 0777);
        chmod(sway.socket.substr(0, sway.socket.rfind('/')).c_str(), 0711);
        environment.push_back("SWAYSOCK=" + sway.socket);
        zelcal = StartZelcalAsUser(sway.display, password, arguments, environment);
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
    // Asked for the watcher too, which a rule makes needless.
    Start({"--autostart"}, ZelcalUsers().adminPassword, {FrozenClock()});
    const Window program = CalibrationWindowOnXwayland();
    ASSERT_NE(program, None) << Said();
    EXPECT_EQ(AdmittedUsers(xw), hosts);
    EXPECT_EQ(RootPartsDisplay(), "none") << Said();
    const Window check = CheckAfterCalibrating(program);
    if (HasFatalFailure() || check == None)
        return;
    EXPECT_EQ(AdmittedUsers(xw), hosts);
    const std::vector<Window> before = OverrideRedirectWindows(xw);
    ASSERT_EQ(TouchCheckCrosses(xw, check, [&](int, double x, double y) { Touch(x, y); }), 2)
        << "the check shows no cross; " << Said();
    // Kept, as the line says, on the screen until a touch.
    const std::string prefix = "zelcal: kept the new calibration: ";
    std::string reason;
    Window ending = None;
    ASSERT_TRUE(WaitFor([&] {
        const std::string said = StandardOutput(zelcal);
        const std::size_t at = said.find(prefix);
        const std::size_t end = at == std::string::npos ? at : said.find('\n', at);
        if (end == std::string::npos)
            return false;
        reason = said.substr(at + prefix.size(), end - at - prefix.size());
        return (ending = NewOverrideRedirectWindow(xw, before)) != None;
    })) << Said();
    EXPECT_TRUE(WaitForWindow(xw, ending,
                              ExpectedEnding(xw, area, "The new calibration is kept", reason),
                              "zelcal-sway-kept"))
        << Said();
    Touch(area.x + area.width / 2.0, area.y + area.height / 2.0);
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
    EXPECT_NE(StandardOutput(zelcal).find("\nzelcal: under a Wayland compositor the rule itself "
                                          "keeps the calibration applied; no watcher is started\n"),
              std::string::npos)
        << Said();
    EXPECT_FALSE(ExistsOnSway(ZelcalUserHome() + "/.config/autostart/zelcal-apply-watch.desktop"));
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
    // As pkill -KILL -x zelcal would, sparing another build's tests' zelcal.
    for (pid_t pid : ProcessesNamed("zelcal", ZELCAL_SANDBOX_BIN))
        kill(pid, SIGKILL);
    const std::optional<ProgramEnd> end = WaitForEnd(zelcal);
    ASSERT_TRUE(end && end->signal == SIGKILL) << "zelcal was not killed by name; " << Said();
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

// sway here has no keyboard: a key comes as one would from it.
void SendKey(Display *xw, Window window, KeySym symbol) {
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.display = xw;
    key.xkey.window = window;
    key.xkey.root = DefaultRootWindow(xw);
    key.xkey.keycode = XKeysymToKeycode(xw, symbol);
    key.xkey.same_screen = True;
    XSendEvent(xw, window, False, KeyPressMask, &key);
    XSync(xw, False);
}

enum class Way {
    EAtTheCross,
    RefusedPassword,
    EAtTheCheck,
    MissedCheck,
    SigtermAtTheCross,
    SigkillAtTheCheck
};

struct SwayEnding {
    const char *what;
    Way way;
    const char *title; // of the ending shown; nothing where zelcal is killed
};

void PrintTo(const SwayEnding &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalEndingOnSwayTest : public ZelcalOnSwayTest,
                               public ::testing::WithParamInterface<SwayEnding> {};

// However a run ends before a kept check, every file and rule is as it
// found them: none in /run, the data file, the rule in /etc and the records
// as they were, libinput's matrix as it was once the panel is added again,
// and Xwayland's hosts as they were. Where zelcal lives to say so, its line
// stays on the screen until a touch dismisses it.
TEST_P(ZelcalEndingOnSwayTest, EveryFileAndRuleIsAsItWas) {
    const SwayEnding &c = GetParam();
    Session();
    if (HasFatalFailure())
        return;
    // The files' bytes: a file written and put back is another one.
    const auto etc = DirectoryContents(SandboxDir()), rules = DirectoryContents(RulesDir()),
               state = DirectoryContents(SandboxPath("state"));
    const std::set<std::string> hosts = AdmittedUsers(xw);
    std::vector<Window> before = OverrideRedirectWindows(xw);
    Start({}, c.way == Way::RefusedPassword ? "not-the-password" : ZelcalUsers().adminPassword,
          {FrozenClock()});
    if (c.way != Way::RefusedPassword) {
        const Window program = CalibrationWindowOnXwayland();
        ASSERT_NE(program, None) << Said();
        if (c.way == Way::EAtTheCross || c.way == Way::SigtermAtTheCross) {
            before = OverrideRedirectWindows(xw);
            if (c.way == Way::EAtTheCross)
                SendKey(xw, program, XK_e);
            else
                kill(zelcal.pid, SIGTERM);
        } else {
            const Window check = CheckAfterCalibrating(program);
            if (HasFatalFailure() || check == None)
                return;
            ASSERT_TRUE(WaitForRedCross(xw, check)) << Said();
            before = OverrideRedirectWindows(xw);
            if (c.way == Way::EAtTheCheck)
                SendKey(xw, check, XK_e);
            else if (c.way == Way::MissedCheck)
                TouchCheckCrosses(xw, check, [&](int, double x, double y) { Touch(x + 40, y); });
            else
                kill(zelcal.pid, SIGKILL);
        }
    }
    if (c.title) {
        Window ending = None;
        ASSERT_TRUE(WaitFor([&] {
            const std::string said = StandardError(zelcal);
            return !said.empty() && said.back() == '\n' &&
                   (ending = NewOverrideRedirectWindow(xw, before)) != None;
        })) << Said();
        std::string reason = StandardError(zelcal);
        reason.pop_back();
        reason = reason.substr(reason.rfind("zelcal: ") + 8);
        EXPECT_TRUE(WaitForWindow(xw, ending, ExpectedEnding(xw, area, c.title, reason),
                                  "zelcal-sway-ending-" + std::to_string(int(c.way))))
            << Said();
        // What the ending says is so while it shows.
        EXPECT_FALSE(
            ExistsOnSway(SandboxPath("state") + "/" + SwayProgram.programName + ".pending"));
        EXPECT_EQ(DirectoryContents(SandboxDir()), etc);
        EXPECT_FALSE(ExistsOnSway(RunRule()));
        Touch(area.x + area.width / 2.0, area.y + area.height / 2.0);
    }
    auto end = WaitForEnd(zelcal, std::chrono::seconds(60));
    ASSERT_TRUE(end) << Said();
    if (c.title) {
        EXPECT_TRUE(end->exited && end->status == 1) << Said();
    }
    EXPECT_TRUE(WaitFor([&] {
        return !ExistsOnSway(SandboxPath("state") + "/" + SwayProgram.programName + ".pending");
    }));
    EXPECT_EQ(DirectoryContents(SandboxDir()), etc);
    EXPECT_EQ(DirectoryContents(RulesDir()), rules);
    EXPECT_FALSE(ExistsOnSway(RunRule()));
    EXPECT_EQ(DirectoryContents(SandboxPath("state")), state);
    EXPECT_EQ(AdmittedUsers(xw), hosts);
    Replug();
    EXPECT_EQ(SwayTouchMatrix(sway), oldMatrix);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Endings, ZelcalEndingOnSwayTest, ::testing::Values(
    SwayEnding{"the e key at the first cross", Way::EAtTheCross, "The calibration stays as it was"},
    SwayEnding{"a refused password", Way::RefusedPassword, "The calibration stays as it was"},
    SwayEnding{"the e key at the check", Way::EAtTheCheck, "The previous calibration is back"},
    SwayEnding{"a touch that missed the check", Way::MissedCheck, "The previous calibration is back"},
    SwayEnding{"SIGTERM at the first cross", Way::SigtermAtTheCross, nullptr},
    SwayEnding{"SIGKILL at the check", Way::SigkillAtTheCheck, nullptr}));
// clang-format on

} // namespace
