#include "ZelcalOnSway.h"

#include "EndingPicture.h"
#include "check/CheckVerdict.h"
#include "harness/BuildProcesses.h"
#include "harness/CheckCrosses.h"
#include "harness/UdevRuleEngine.h"
#include "zelcal/EndingWords.h"

#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace {

class ZelcalOnSwayTest : public ZelcalOnSway {};

// The whole job as the session's user, on sway's Xwayland: one password;
// zelcal draws and reads the touches itself, so Xwayland's host list is
// left as it is before, during and after; its part that runs as root has
// no DISPLAY nor XAUTHORITY; the rule is in /run while the check waits,
// and in /etc once touched. sway takes the rule's matrix at once, as the
// session's user sets it: no replug is asked for, and the touches land
// within 2 px with none, and after one too.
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
    // It reads the panel beside the server, on a node of its own.
    EXPECT_EQ(RootPartsTestbed(), RootPartInputRoot()) << Said();
    bool replugAsked = true;
    const Window check = CheckAfterCalibrating(program, &replugAsked);
    if (HasFatalFailure() || check == None)
        return;
    EXPECT_FALSE(replugAsked) << Said();
    EXPECT_EQ(AdmittedUsers(xw), hosts);
    const std::vector<Window> before = OverrideRedirectWindows(xw);
    ASSERT_EQ(TouchCheckCrosses(xw, check, [&](int, double x, double y) { Touch(x, y); }),
              CheckTargetCount)
        << "the check shows no cross; " << Said();
    // Kept, on the screen until a touch.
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
    // On the screen in words without figures.
    const EndingWords keptWords{"The new calibration is kept", "Touches now land where you touch.",
                                "", nullptr};
    EXPECT_TRUE(WaitForWindow(xw, ending, ExpectedEnding(xw, area, keptWords), "zelcal-sway-kept"))
        << Said();
    Touch(area.x + area.width / 2.0, area.y + area.height / 2.0);
    auto end = WaitForEnd(zelcal);
    ASSERT_TRUE(end && end->exited) << Said();
    EXPECT_EQ(end->status, 0) << Said();
    // No udevd here, and no replug asked for: sway took the matrix.
    EXPECT_EQ(StandardOutput(zelcal).rfind("zelcal: kept the new calibration: each touch landed "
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
    // Made by the root part for the compositor zelcal found in the session.
    EXPECT_NE(ReadWholeFile(Rule()).find("For sway, which maps the\n# panel onto its output"),
              std::string::npos)
        << ReadWholeFile(Rule());
    EXPECT_TRUE(SaidTwice(StandardOutput(zelcal) + StandardError(zelcal)).empty()) << Said();
    // sway has the kept rule's matrix, with the panel never added again.
    std::vector<double> kept;
    std::istringstream numbers(
        PropertyAfterRules(*panel, RulesDir(), "LIBINPUT_CALIBRATION_MATRIX"));
    for (double value; numbers >> value;)
        kept.push_back(value);
    EXPECT_TRUE(SameMatrix(SwayTouchMatrix(sway), kept));
    EXPECT_LE(WorstLanding(area, Normal, SwayWorn, "kept, no replug"), SwayCalibratedBound);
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
    // What zelcal set in sway, its guard set back.
    EXPECT_TRUE(WaitFor([&] { return SameMatrix(SwayTouchMatrix(sway), oldMatrix); }));
    Replug();
    EXPECT_EQ(SwayTouchMatrix(sway), oldMatrix);
}

// sway's own calibration matrix, set in its configuration, replaces the
// rule's: zelcal sets none over it, and the rule takes effect only at a
// replug, which the check's screen asks for, once; the check's touches
// miss, and zelcal, which has the session's socket that pkexec would have
// taken from its root part, names it.
TEST_F(ZelcalOnSwayTest, SwaysOwnMatrixIsNamed) {
    Session();
    if (HasFatalFailure())
        return;
    Sway({"input", "type:touch", "calibration_matrix", "1", "0", "0", "0", "1", "0"});
    Start();
    const Window program = CalibrationWindowOnXwayland();
    ASSERT_NE(program, None) << Said();
    bool replugAsked = false;
    const Window check = CheckAfterCalibrating(program, &replugAsked);
    if (HasFatalFailure() || check == None)
        return;
    EXPECT_TRUE(replugAsked) << Said();
    const std::vector<Window> before = OverrideRedirectWindows(xw);
    TouchCheckCrosses(xw, check, [&](int, double x, double y) { Touch(x, y); });
    const Window ending = EndingAfter(before);
    ASSERT_NE(ending, None) << Said();
    const std::string said = StandardError(zelcal);
    const std::string own = "sway's own calibration_matrix for 'Zelcal USB Touchscreen' (1 0 0 0 1 "
                            "0) replaces the rule's (";
    const std::size_t at = said.find("; " + own), to = said.find("reload sway", at);
    ASSERT_NE(to, std::string::npos) << said;
    // On the screen: what stands over the calibration, and the way to
    // remove it; no trying again, which would miss the same way.
    const std::string advice = "S" + said.substr(at + 3, to + 11 - at - 3) + ".";
    const EndingWords words{"The previous calibration is back",
                            "The desktop's own setting for the touch panel stands over the new "
                            "calibration, so the check missed and the new calibration was not "
                            "kept.",
                            advice.c_str(), nullptr};
    EXPECT_TRUE(WaitForWindow(xw, ending, ExpectedEnding(xw, area, words), "zelcal-sway-own"))
        << Said();
    Touch(area.x + area.width / 2.0, area.y + area.height / 2.0);
    auto end = WaitForEnd(zelcal);
    ASSERT_TRUE(end && end->exited) << Said();
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(ReadWholeFile(Rule()), oldRule);
    EXPECT_FALSE(ExistsOnSway(RunRule()));
    EXPECT_EQ(StandardOutput(zelcal), "zelcal: no udev daemon runs to take the rule now: unplug "
                                      "the panel and plug it in again\n");
}

// Two outputs, none primary, on a machine never calibrated: the monitor
// zelcal --output names is the one the crosses and the check show on, as
// the README has it, and the kept calibration lands within 2 px there,
// with the panel never added again.
struct NamedOutput {
    const char *what;
    int output; // 1 the left one, 1024x768; 2 the right one, 800x600
};

void PrintTo(const NamedOutput &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalOutputOnSwayTest : public ZelcalOnSway,
                               public ::testing::WithParamInterface<NamedOutput> {};

TEST_P(ZelcalOutputOnSwayTest, TheNamedMonitorIsCalibrated) {
    const NamedOutput &c = GetParam();
    UseSway({{1024, 768}, {800, 600}});
    if (HasFatalFailure())
        return;
    MapPanel(c.output, Normal);
    std::string name;
    area = OutputArea(c.output, &name);
    AdmitTheUserAlone();
    const auto end = CalibrateAndKeep({"--output", name});
    ASSERT_TRUE(end && end->exited) << Said();
    EXPECT_EQ(end->status, 0) << Said();
    EXPECT_EQ(PasswordPrompts(zelcal), 1) << Said();
    EXPECT_LE(WorstLanding(area, Normal, worn, "kept, no replug"), SwayCalibratedBound);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ZelcalOutputOnSwayTest,
                         ::testing::Values(NamedOutput{"the left one", 1},
                                           NamedOutput{"the right one", 2}));

// A turned output that sway's configuration maps the panel onto no output,
// or another, would never let a cross take a touch: zelcal says so before
// the first cross, on the screen and on the terminal, with the line to add,
// and changes nothing. With that line added and sway's configuration read
// again, the whole job lands within 2 px.
struct TurnedOutput {
    const char *what;
    std::vector<SwayOutput> outputs;
    int output; // the turned one, HEADLESS-<output>
    const SwayTransform *transform;
    const char *mappedBefore; // sway's output the configuration maps the panel onto; "" none
};

void PrintTo(const TurnedOutput &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalTurnedOnSwayTest : public ZelcalOnSway,
                               public ::testing::WithParamInterface<TurnedOutput> {};

TEST_P(ZelcalTurnedOnSwayTest, AnUnmappedTurnIsSaidBeforeTheFirstCross) {
    const TurnedOutput &c = GetParam();
    UseSway(c.outputs);
    if (HasFatalFailure())
        return;
    const std::string output = "HEADLESS-" + std::to_string(c.output);
    std::vector<std::string> lines = {"output " + output + " transform " + c.transform->name};
    if (c.mappedBefore[0])
        lines.push_back(std::string("input type:touch map_to_output ") + c.mappedBefore);
    ConfigureSway(lines);
    if (HasFatalFailure())
        return;
    transform = c.transform;
    std::string name;
    area = OutputAreaOnceTurned(c.output, *c.transform, &name);
    ASSERT_GT(area.width, 0) << "Xwayland never showed " << output << " turned";
    AdmitTheUserAlone();
    const auto rules = DirectoryContents(RulesDir()), etc = DirectoryContents(SandboxDir());

    Start({"--output", name}, ZelcalUsers().adminPassword, {FrozenClock()});
    const std::string reason =
        name + " (" + output + " in sway) is turned, and sway's configuration maps the touch " +
        "panel " +
        (c.mappedBefore[0] ? std::string("onto ") + c.mappedBefore + " instead"
                           : std::string("onto no output")) +
        ": its touches would not turn with it, and no cross could take one; add the line " +
        "'input type:touch map_to_output " + output + "' to sway's configuration, run " +
        "'swaymsg reload', and calibrate again";
    Window ending = None;
    ASSERT_TRUE(WaitFor([&] {
        return StandardError(zelcal).find('\n') != std::string::npos &&
               (ending = NewOverrideRedirectWindow(xw, {catcher})) != None;
    })) << Said();
    EXPECT_EQ(StandardError(zelcal), "zelcal: " + reason + "\n");
    EXPECT_TRUE(WaitForWindow(
        xw, ending, ExpectedEnding(xw, area, "The touch panel was not calibrated", reason),
        "zelcal-sway-unmapped-turn"))
        << Said();
    Touch(area.x + area.width / 2.0, area.y + area.height / 2.0);
    auto end = WaitForEnd(zelcal);
    ASSERT_TRUE(end && end->exited) << Said();
    EXPECT_EQ(end->status, 1) << Said();
    EXPECT_EQ(DirectoryContents(RulesDir()), rules);
    EXPECT_EQ(DirectoryContents(SandboxDir()), etc);
    EXPECT_FALSE(ExistsOnSway(RunRule()));

    // The line added, as said.
    ConfigureSway({"input type:touch map_to_output " + output});
    if (HasFatalFailure())
        return;
    const auto kept = CalibrateAndKeep({"--output", name});
    ASSERT_TRUE(kept && kept->exited) << Said();
    EXPECT_EQ(kept->status, 0) << Said();
    EXPECT_LE(WorstLanding(area, *c.transform, worn, "kept, turned"), SwayCalibratedBound);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Turns, ZelcalTurnedOnSwayTest, ::testing::Values(
    TurnedOutput{"a quarter turn, mapped onto no output", {{1024, 768}}, 1, &Transforms[1], ""},
    TurnedOutput{"the second output flipped and turned, the panel mapped onto the first",
                 {{1024, 768}, {800, 600}}, 2, &Transforms[7], "HEADLESS-1"}));
// clang-format on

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
        const Window ending = EndingAfter(before);
        ASSERT_NE(ending, None) << Said();
        std::string line = StandardError(zelcal);
        line.pop_back();
        line = line.substr(line.rfind("zelcal: ") + 8);
        // The line as a sentence, or, after a check, plain words without
        // its figures, with a way to try again where that may help.
        char sentence[8192];
        AsSentence(line.c_str(), sentence, sizeof sentence);
        const PlainWords plain = CheckEndingWords(
            c.way == Way::MissedCheck ? CheckOutcome::Missed : CheckOutcome::Cancelled);
        const bool checked = c.way == Way::MissedCheck || c.way == Way::EAtTheCheck;
        const EndingWords words = checked ? EndingWords{c.title, plain.reason, plain.advice,
                                                        plain.tryAgain ? TryAgainWords : nullptr}
                                          : EndingWords{c.title, sentence, "", nullptr};
        EXPECT_TRUE(WaitForWindow(xw, ending, ExpectedEnding(xw, area, words),
                                  "zelcal-sway-ending-" + std::to_string(int(c.way))))
            << Said();
        // What the ending says is so while it shows.
        EXPECT_FALSE(
            ExistsOnSway(SandboxPath("state") + "/" + SwayProgram.programName + ".pending"));
        EXPECT_EQ(DirectoryContents(SandboxDir()), etc);
        EXPECT_FALSE(ExistsOnSway(RunRule()));
        // Away from the place to try again.
        Touch(area.x + area.width * 0.04, area.y + area.height * 0.96);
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
    // sway has the previous matrix back at once, set back as it was set;
    // after a kill, by zelcal's guard.
    EXPECT_TRUE(WaitFor([&] { return SameMatrix(SwayTouchMatrix(sway), oldMatrix); })) << Said();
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
