#include "SwayFixture.h"

#include "harness/CheckCrosses.h"
#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/UdevRuleEngine.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace {

constexpr int CalibratedBound = 2;
const TrueRange Worn{240, 3920, 120, 4040};
const char *const OldCalibration = "40 990 60 980 0";

bool Exists(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The check of a rule under sway: the rule, written into /run while the
// check waits, reaches libinput as udev and a replug give it.
class CheckOnSwayTest : public SwayFixture {
  protected:
    // sway with the panel, the old calibration's rule in effect and
    // confirmed, then a calibration on Xwayland whose second touch is
    // `miss` pixels off each way.
    void Calibrated(double miss, const std::vector<std::string> &swayBefore = {}) {
        UseSway({{1024, 768}});
        if (HasFatalFailure())
            return;
        MapPanel(1, Normal);
        for (const std::string &command : swayBefore) {
            std::istringstream words(command);
            std::vector<std::string> arguments;
            for (std::string word; words >> word;)
                arguments.push_back(word);
            Sway(arguments);
        }
        area = OutputArea(1);
        WriteConfirmedDataFile("zelcalpu", OldCalibration);
        ApplyRule("zelcalpu");
        if (HasFatalFailure())
            return;
        oldRule = ReadWholeFile(Rule());
        oldMatrix = SwayTouchMatrix(sway);
        CalibrateOnXwayland(PROFILE_10BIT, area, Normal, Worn, miss);
        if (HasFatalFailure())
            return;
        newFile = ReadWholeFile(DataPath("zelcalpu"));
    }

    // zelcal-apply --udev with these arguments, once its check's window is
    // there.
    void OpenCheck(const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment = {}) {
        ProgramOptions options;
        options.display = sway.display;
        options.arguments = arguments;
        options.environment = environment;
        const std::vector<Window> before = OverrideRedirectWindows(xw);
        check = ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
        ASSERT_TRUE(WaitFor([&] {
            return (window = NewOverrideRedirectWindow(xw, before)) != None || !StillRunning(check);
        }));
        ASSERT_NE(window, None) << StandardError(check);
    }

    // The same, left to wait in its check once udev's rules and a replug
    // have handed the rule in /run to libinput.
    void StartCheck(const std::vector<std::string> &arguments,
                    const std::vector<std::string> &environment = {}) {
        OpenCheck(arguments, environment);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Exists(RunRule()));
        Replug();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitForRedCross(xw, window)) << "the check shows no cross";
    }

    // The finger on each of the check's crosses in turn, where it is for
    // real; a touch that misses ends the check.
    void TouchTheCrosses() {
        TouchCheckCrosses(xw, window, [&](int, double at, double down) {
            int x, y;
            RawFor(at, down, area, Normal, Worn, x, y);
            FingerDown(*panel, x, y);
            FingerUp(*panel);
        });
    }

    ProgramEnd EndOfCheck() {
        auto end = WaitForEnd(check);
        EXPECT_TRUE(end && end->exited) << StandardError(check);
        return end.value_or(ProgramEnd{});
    }

    // The previous calibration, byte for byte: the data file, the rule in
    // /etc, none in /run, no record of a check left; and libinput's matrix,
    // once the panel is added again.
    void PreviousIsBack() {
        EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), OldCalibration);
        EXPECT_EQ(ReadWholeFile(Rule()), oldRule);
        EXPECT_FALSE(Exists(RunRule()));
        EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcalpu.pending"));
        Replug();
        EXPECT_EQ(SwayTouchMatrix(sway), oldMatrix);
    }

    std::string Rule() const { return RulesDir() + "/99-zelcalpu.rules"; }
    std::string RunRule() const {
        return SandboxPath("run-rules.d") + "/99-zz-zelcalpu.unconfirmed.rules";
    }

    ScreenArea area{};
    std::string oldRule, newFile;
    std::vector<double> oldMatrix;
    RunningProgram check;
    Window window = None;
};

// A good calibration is kept, its rule moved into /etc for good: a replug
// that takes the rules as they are now lands the touches under the finger.
// The folder of the rules a reboot forgets is not there to begin with, as
// on a stock Debian: the check makes it, as udev's own folders are made.
TEST_F(CheckOnSwayTest, AGoodCalibrationIsKeptAndItsRuleMovedForGood) {
    finger = [&](double x, double y) {
        int rx, ry;
        RawFor(x, y, area, Normal, Worn, rx, ry);
        FingerDown(*panel, rx, ry);
        FingerUp(*panel);
    };
    Calibrated(0);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(Exists(SandboxPath("run-rules.d")));
    StartCheck({"--udev", "zelcalpu"});
    if (HasFatalFailure())
        return;
    struct stat folder {};
    ASSERT_EQ(lstat(SandboxPath("run-rules.d").c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 07777, 0755u);
    EXPECT_EQ(folder.st_uid, 0u);
    const std::string ruleInRun = ReadWholeFile(RunRule());
    TouchTheCrosses();
    EXPECT_EQ(EndOfCheck().status, 0) << StandardError(check);
    EXPECT_NE(StandardOutput(check).find(
                  "zelcal-apply: kept the new calibration: each touch landed within "),
              std::string::npos)
        << StandardOutput(check);
    EXPECT_NE(StandardOutput(check).find("; wrote " + Rule() + "\n"), std::string::npos);
    EXPECT_FALSE(Exists(RunRule()));
    EXPECT_EQ(ReadWholeFile(Rule()), ruleInRun);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), newFile);
    Replug();
    EXPECT_LE(WorstLanding(area, Normal, Worn, "kept, after a replug"), CalibratedBound);
}

// After a kept rule, zelcal-apply --udev --check shows the check again as a
// test of the calibration in effect, and changes nothing: no rule in /run,
// the kept rule, the data file and the records as they were. Where the kept
// rule is not the data file's any more, it says so before any cross.
TEST_F(CheckOnSwayTest, CheckTestsTheRuleInEffectAndChangesNothing) {
    Calibrated(0);
    if (HasFatalFailure())
        return;
    StartCheck({"--udev", "zelcalpu"});
    if (HasFatalFailure())
        return;
    TouchTheCrosses();
    ASSERT_EQ(EndOfCheck().status, 0) << StandardError(check);
    Replug();
    if (HasFatalFailure())
        return;
    const auto rules = DirectorySnapshot(RulesDir());
    const auto state = DirectorySnapshot(SandboxPath("state"));

    OpenCheck({"--udev", "--check", "zelcalpu"});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitForRedCross(xw, window)) << "the check shows no cross";
    EXPECT_FALSE(Exists(RunRule()));
    TouchTheCrosses();
    EXPECT_EQ(EndOfCheck().status, 0) << StandardError(check);
    EXPECT_EQ(StandardOutput(check).rfind(
                  "zelcal-apply: the calibration in effect holds: each touch landed within ", 0),
              0u)
        << StandardOutput(check);
    EXPECT_FALSE(Exists(RunRule()));
    EXPECT_EQ(DirectorySnapshot(RulesDir()), rules);
    EXPECT_EQ(DirectorySnapshot(SandboxPath("state")), state);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), newFile);

    ASSERT_EQ(unlink(Rule().c_str()), 0);
    const ApplyRun removed = ApplyOnXwayland({"--udev", "--check", "zelcalpu"});
    ASSERT_TRUE(removed.end);
    EXPECT_EQ(removed.end->status, 1);
    EXPECT_EQ(removed.err, "zelcal-apply: " + Rule() + " is not the rule " + DataPath("zelcalpu") +
                               " gives: the calibration confirmed is not in effect, and a test "
                               "would say nothing of it; put it in effect with: zelcal-apply "
                               "--udev zelcalpu, then test it\n");
    EXPECT_FALSE(Exists(Rule()));
    EXPECT_FALSE(Exists(RunRule()));
}

class CheckEndingOnSwayTest;

struct SwayEnding {
    const char *what;
    double miss;
    std::vector<std::string> arguments;
    std::function<void(CheckEndingOnSwayTest &)> end;
    const char *why;
};

void PrintTo(const SwayEnding &c, std::ostream *os) {
    *os << c.what;
}

class CheckEndingOnSwayTest : public CheckOnSwayTest,
                              public ::testing::WithParamInterface<SwayEnding> {
  public:
    void Touch() { TouchTheCrosses(); }
    void Signal(int signal) { kill(check.pid, signal); }
};

// A misplaced touch, the countdown, a signal: the rule in /run
// goes, the one in /etc stays as it was, the data file comes back, and a
// replug gives libinput the previous matrix.
TEST_P(CheckEndingOnSwayTest, ThePreviousRuleComesBack) {
    const SwayEnding &c = GetParam();
    Calibrated(c.miss);
    if (HasFatalFailure())
        return;
    StartCheck(c.arguments);
    if (HasFatalFailure())
        return;
    c.end(*this);
    EXPECT_EQ(EndOfCheck().status, 1);
    const std::string said = StandardError(check);
    EXPECT_EQ(
        said.rfind(std::string("zelcal-apply: put the previous calibration back: ") + c.why, 0), 0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    PreviousIsBack();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Endings, CheckEndingOnSwayTest, ::testing::Values(
    SwayEnding{"a misplaced second touch", -42, {"--udev", "zelcalpu"}, [](CheckEndingOnSwayTest &t) { t.Touch(); }, "the touch on the "},
    SwayEnding{"the countdown run out", 0, {"--udev", "--check-time", "3", "zelcalpu"}, [](CheckEndingOnSwayTest &) {}, "no touch came before the time ran out"},
    SwayEnding{"SIGTERM", 0, {"--udev", "zelcalpu"}, [](CheckEndingOnSwayTest &t) { t.Signal(SIGTERM); }, "the check was ended by a signal"}));
// clang-format on

// Killed outright during the check: its guard takes the rule out of /run
// at once, and the next replug gives libinput the previous matrix.
TEST_F(CheckOnSwayTest, AKillOutrightLeavesThePreviousRule) {
    Calibrated(0);
    if (HasFatalFailure())
        return;
    StartCheck({"--udev", "zelcalpu"});
    if (HasFatalFailure())
        return;
    kill(check.pid, SIGKILL);
    WaitForEnd(check);
    ASSERT_TRUE(WaitFor([&] { return !Exists(SandboxPath("state") + "/zelcalpu.pending"); }));
    PreviousIsBack();
}

// sway's own calibration matrix replaces libinput's default, and with it
// the rule's: the touches land where sway's puts them, the check fails, and
// its line names the setting to clear.
TEST_F(CheckOnSwayTest, SwaysOwnMatrixFailsTheCheckAndIsNamed) {
    Calibrated(0, {"input type:touch calibration_matrix 1 0 0 0 1 0"});
    if (HasFatalFailure())
        return;
    StartCheck({"--udev", "zelcalpu"}, {"SWAYSOCK=" + sway.socket});
    if (HasFatalFailure())
        return;
    TouchTheCrosses();
    EXPECT_EQ(EndOfCheck().status, 1);
    const std::string said = StandardError(check);
    EXPECT_NE(
        said.find("; sway's own calibration_matrix for 'Zelcal USB Touchscreen' (1 0 0 0 1 0) "
                  "replaces the rule's ("),
        std::string::npos)
        << said;
    EXPECT_NE(said.find("): remove calibration_matrix from its input block, and reload sway"),
              std::string::npos)
        << said;
}

// The panel calibrated and kept with one program, worn since, then
// calibrated and kept with the other: the later rule alone stays in /etc,
// and the panel, plugged in again, takes its matrix.
TEST_F(CheckOnSwayTest, OnePanelKeepsOneRule) {
    TrueRange range = Worn;
    finger = [&](double x, double y) {
        int rx, ry;
        RawFor(x, y, area, Normal, range, rx, ry);
        FingerDown(*panel, rx, ry);
        FingerUp(*panel);
    };
    UseSway({{1024, 768}});
    if (HasFatalFailure())
        return;
    MapPanel(1, Normal);
    area = OutputArea(1);
    WriteConfirmedDataFile("zelcals", "100 4000 300 3800 0");
    ApplyRule("zelcals");
    CalibrateOnXwayland(PROFILE_12BIT, area, Normal, range);
    ApplyRule("zelcals");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Exists(RulesDir() + "/99-zelcals.rules"));

    range = {300, 3860, 200, 3990};
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    ApplyRule("zelcalpu");
    CalibrateOnXwayland(PROFILE_10BIT, area, Normal, range);
    ApplyRule("zelcalpu");
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(Exists(RulesDir() + "/99-zelcals.rules"));
    EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcals.confirmed"));
    Replug();
    EXPECT_LE(WorstLanding(area, Normal, range, "kept, after a replug"), CalibratedBound);
}

struct RemovedMeanwhile {
    const char *what;
    std::vector<std::string> arguments; // the check's
    bool touched;                       // the crosses touched where they are, else none
};

void PrintTo(const RemovedMeanwhile &c, std::ostream *os) {
    *os << c.what;
}

class RuleRemovedDuringCheckTest : public CheckOnSwayTest,
                                   public ::testing::WithParamInterface<RemovedMeanwhile> {};

// zelcal-apply --udev --remove while a check waits removes the check's rule
// in /run with the kept one, and says so; the check then keeps nothing,
// however it ends, nor puts the removed rule back: the data file is as it
// was before the check, and a replug gives libinput no matrix at all.
TEST_P(RuleRemovedDuringCheckTest, TheCheckKeepsNothingAndPutsNoRuleBack) {
    const RemovedMeanwhile &c = GetParam();
    Calibrated(0);
    if (HasFatalFailure())
        return;
    StartCheck(c.arguments);
    if (HasFatalFailure())
        return;
    ApplyRun removal = RunApply([&] {
        ProgramOptions options;
        options.display = sway.display;
        options.arguments = {"--udev", "--remove", "zelcalpu"};
        return options;
    }());
    ASSERT_TRUE(removal.end && removal.end->exited);
    EXPECT_EQ(removal.end->status, 0) << removal.err;
    EXPECT_EQ(removal.out.rfind("zelcal-apply: removed " + Rule() + " and " + RunRule(), 0), 0u)
        << removal.out << removal.err;
    EXPECT_FALSE(Exists(Rule()));
    EXPECT_FALSE(Exists(RunRule()));
    // libinput still has the check's matrix: the touches land on the
    // crosses, as they would for a check that keeps.
    if (c.touched)
        TouchTheCrosses();
    EXPECT_EQ(EndOfCheck().status, 1) << StandardOutput(check);
    const std::string said = StandardError(check);
    EXPECT_EQ(said.rfind("zelcal-apply: kept nothing: the check's rule " + RunRule() +
                             " was removed while it ran, and no rule was put back",
                         0),
              0u)
        << said << StandardOutput(check);
    EXPECT_EQ(StandardOutput(check).find("kept the new calibration"), std::string::npos)
        << StandardOutput(check);
    EXPECT_FALSE(Exists(Rule()));
    EXPECT_FALSE(Exists(RunRule()));
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), OldCalibration);
    EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcalpu.pending"));
    Replug();
    EXPECT_EQ(SwayTouchMatrix(sway), (std::vector<double>{1, 0, 0, 0, 1, 0}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Endings, RuleRemovedDuringCheckTest, ::testing::Values(
    RemovedMeanwhile{"every cross touched where it is", {"--udev", "zelcalpu"}, true},
    RemovedMeanwhile{"the countdown run out", {"--udev", "--check-time", "3", "zelcalpu"}, false}));
// clang-format on

} // namespace
