#include "KernelFixture.h"

#include "CheckWordsPicture.h"
#include "DrawnInGerman.h"
#include "harness/CheckCrosses.h"
#include "harness/FakeInput.h"
#include "harness/FileContents.h"
#include "harness/OtherUserHold.h"
#include "harness/ScreenImage.h"
#include "harness/TextOnScreen.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"

#include <X11/keysym.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int CalibratedBound = 2;
const TrueRange Worn{60, 980, 30, 1010};
const ScreenArea Whole{0, 0, 1024, 768};
const char *const OldCalibration = "40 990 60 980 0";

TouchscreenModel UsbPanel() {
    TouchscreenModel model;
    model.name = "Zelcal USB Touchscreen";
    model.maxX = model.maxY = 1023;
    return model;
}

// The check on X: a calibration made, then zelcal-apply run by hand while
// the test, as the user, answers its check.
class CheckRunTest : public KernelFixture {
  protected:
    // A server with the panel, the old calibration applied and so confirmed,
    // then a calibration whose touch is off as `miss` says.
    void Calibrated(CrossMiss miss) {
        panel = &Plug(UsbPanel());
        KernelServerSetup setup;
        setup.hotplug = true;
        UseKernelServer(setup);
        if (HasFatalFailure())
            return;
        WriteConfirmedDataFile("zelcalpu", OldCalibration);
        std::string err;
        ASSERT_EQ(Apply({"zelcalpu"}, &err).status, 0) << err;
        oldMatrix = MatrixOf(panel->model.name);
        Calibrate(PROFILE_10BIT, *panel, Worn, Whole, miss);
        if (HasFatalFailure())
            return;
        newFile = ReadWholeFile(DataPath("zelcalpu"));
    }

    // The same, then kept: a touch on each of the check's crosses.
    void CalibratedAndKept() {
        Calibrated(0);
        if (HasFatalFailure())
            return;
        StartCheck({"zelcalpu"});
        if (HasFatalFailure())
            return;
        TouchTheCrosses();
        ASSERT_EQ(EndOfCheck().status, 0) << StandardError(check);
    }

    // zelcal-apply with these arguments (as root, or `unprivileged` as a
    // user), left to wait in its check: its window, once its first cross
    // shows.
    void StartCheck(const std::vector<std::string> &arguments, bool unprivileged = false,
                    const std::vector<std::string> &environment = {}) {
        ProgramOptions options;
        options.display = server->display;
        options.arguments = arguments;
        options.unprivileged = unprivileged;
        options.environment = environment;
        const std::vector<Window> before = OverrideRedirectWindows(dpy);
        check = ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
        ASSERT_TRUE(WaitFor([&] {
            return (window = NewOverrideRedirectWindow(dpy, before)) != None ||
                   !StillRunning(check);
        }));
        ASSERT_NE(window, None) << StandardError(check);
        ASSERT_TRUE(WaitForRedCross(dpy, window)) << "the check shows no cross";
    }

    // The finger on each of the check's crosses in turn, where it is for
    // real; a touch that misses ends the check.
    void TouchTheCrosses() {
        TouchCheckCrosses(dpy, window, [&](int, double x, double y) {
            Tap(*panel, RawX(Worn, x, Whole, 1023), RawY(Worn, y, Whole, 1023));
        });
    }

    ProgramEnd EndOfCheck() {
        auto end = WaitForEnd(check);
        EXPECT_TRUE(end && end->exited) << StandardError(check);
        return end.value_or(ProgramEnd{});
    }

    // All the previous calibration was, byte for byte: the data file, the
    // panel's matrix (where it is there), no configuration written, no
    // record of the check left.
    void PreviousIsBack(bool matrix = true) {
        EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), OldCalibration);
        if (matrix) {
            EXPECT_EQ(MatrixOf(panel->model.name), oldMatrix);
        }
        EXPECT_FALSE(Exists(SandboxPath("xorg.conf.d") + "/99-zelcalpu.conf"));
        EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcalpu.pending"));
        EXPECT_NE(ReadWholeFile(SandboxPath("state") + "/zelcalpu.confirmed")
                      .find(std::string("\n") + OldCalibration + "\n"),
                  std::string::npos);
    }

    static bool Exists(const std::string &path) {
        struct stat info;
        return lstat(path.c_str(), &info) == 0;
    }

    MockedTouchscreen *panel = nullptr;
    std::vector<float> oldMatrix;
    std::string newFile;
    RunningProgram check;
    Window window = None;
};

// A good calibration: a touch on the check's cross keeps it, and keeps it
// for good, as the configuration the server reads at its start; a server
// started again with it has the touches under the finger with no run of
// zelcal-apply.
TEST_F(CheckRunTest, AGoodCalibrationIsKeptAndPersisted) {
    Calibrated(0);
    if (HasFatalFailure())
        return;
    StartCheck({"zelcalpu"});
    if (HasFatalFailure())
        return;
    TouchTheCrosses();
    ProgramEnd end = EndOfCheck();
    EXPECT_EQ(end.status, 0) << StandardError(check);
    const std::string conf = SandboxPath("xorg.conf.d") + "/99-zelcalpu.conf";
    EXPECT_EQ(StandardOutput(check).rfind("zelcal-apply: kept the new calibration: each touch "
                                          "landed within ",
                                          0),
              0u)
        << StandardOutput(check);
    EXPECT_NE(StandardOutput(check).find("; wrote " + conf + "\n"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), newFile);
    EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcalpu.pending"));
    EXPECT_LE(KernelFixture::WorstLanding(*panel, Worn, Whole, "kept"), CalibratedBound);

    // The restart: the file in the server's configuration folder.
    KernelServerSetup setup;
    setup.hotplug = true;
    setup.classes = ReadWholeFile(conf);
    StopServer();
    UseKernelServer(setup);
    if (HasFatalFailure())
        return;
    EXPECT_LE(KernelFixture::WorstLanding(*panel, Worn, Whole, "after a restart"), CalibratedBound);
}

class CheckEndingTest;

struct Ending {
    const char *what;
    double miss; // the second calibration touch off by this much each way
    std::vector<std::string> arguments;
    std::function<void(CheckEndingTest &)> end; // what the user or the system does
    const char *why;                            // how the line says why
    bool panelStays = true;                     // else the matrix goes with it
};

void PrintTo(const Ending &c, std::ostream *os) {
    *os << c.what;
}

class CheckEndingTest : public CheckRunTest, public ::testing::WithParamInterface<Ending> {
  public:
    void Touch() { TouchTheCrosses(); }
    void Key(KeySym key) {
        TapKey(dpy, key);
        XSync(dpy, False);
    }
    void Cover() {
        XSetWindowAttributes attributes;
        attributes.override_redirect = True;
        Window cover =
            XCreateWindow(dpy, DefaultRootWindow(dpy), 400, 300, 200, 100, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised(dpy, cover);
        XSync(dpy, False);
    }
    void UnplugPanel() { Unplug(*panel); }
    void Signal(int signal) { kill(check.pid, signal); }
};

// Whatever ends the check but a touch on the cross from a good calibration
// puts the previous calibration back, all of it, byte for byte, and says in
// one line why.
TEST_P(CheckEndingTest, ThePreviousCalibrationComesBack) {
    const Ending &c = GetParam();
    Calibrated(c.miss);
    if (HasFatalFailure())
        return;
    StartCheck(c.arguments);
    if (HasFatalFailure())
        return;
    c.end(*this);
    ProgramEnd end = EndOfCheck();
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(StandardOutput(check), "");
    const std::string said = StandardError(check);
    EXPECT_EQ(
        said.rfind(std::string("zelcal-apply: put the previous calibration back: ") + c.why, 0), 0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    PreviousIsBack(c.panelStays);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Endings, CheckEndingTest, ::testing::Values(
    Ending{"a misplaced second touch", 42, {"zelcalpu"}, [](CheckEndingTest &t) { t.Touch(); }, "the touch on the second cross landed "},
    Ending{"the countdown run out", 0, {"--check-time", "3", "zelcalpu"}, [](CheckEndingTest &) {}, "no touch came before the time ran out"},
    Ending{"the e key", 0, {"zelcalpu"}, [](CheckEndingTest &t) { t.Key(XK_e); }, "the check was cancelled with the e key"},
    Ending{"another program's window over it", 0, {"zelcalpu"}, [](CheckEndingTest &t) { t.Cover(); }, "another program's window came over the check"},
    Ending{"SIGTERM", 0, {"zelcalpu"}, [](CheckEndingTest &t) { t.Signal(SIGTERM); }, "the check was ended by a signal"},
    Ending{"the panel unplugged", 0, {"zelcalpu"}, [](CheckEndingTest &t) { t.UnplugPanel(); }, "the panel went away during the check", false}));
// clang-format on

struct Misplaced {
    const char *what;
    CrossMiss miss;
    const char *cross; // the check's cross the touch misses
};

void PrintTo(const Misplaced &c, std::ostream *os) {
    *os << c.what;
}

class BadCalibrationTest : public CheckRunTest, public ::testing::WithParamInterface<Misplaced> {};

// A calibration with one of its crosses touched 20 or 40 px off lands
// touches that far off near that cross, and off towards the edges beyond
// it: the check's touch on a cross near there, where the user sees it,
// misses, and the previous calibration comes back.
TEST_P(BadCalibrationTest, IsNeverKept) {
    const Misplaced &c = GetParam();
    Calibrated(c.miss);
    if (HasFatalFailure())
        return;
    StartCheck({"zelcalpu"});
    if (HasFatalFailure())
        return;
    TouchTheCrosses();
    ProgramEnd end = EndOfCheck();
    EXPECT_EQ(end.status, 1);
    const std::string said = StandardError(check);
    EXPECT_EQ(said.rfind(std::string("zelcal-apply: put the previous calibration back: the touch "
                                     "on the ") +
                             c.cross + " cross landed ",
                         0),
              0u)
        << said;
    PreviousIsBack();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Touches, BadCalibrationTest, ::testing::Values(
    Misplaced{"first cross 20 px left", {0, -20, 0}, "first"},
    Misplaced{"first cross 40 px left", {0, -40, 0}, "first"},
    Misplaced{"first cross 20 px right", {0, 20, 0}, "first"},
    Misplaced{"first cross 40 px right", {0, 40, 0}, "first"},
    Misplaced{"first cross 20 px up", {0, 0, -20}, "first"},
    Misplaced{"first cross 40 px up", {0, 0, -40}, "first"},
    Misplaced{"first cross 20 px down", {0, 0, 20}, "first"},
    Misplaced{"first cross 40 px down", {0, 0, 40}, "first"},
    Misplaced{"second cross 20 px left", {1, -20, 0}, "second"},
    Misplaced{"second cross 40 px left", {1, -40, 0}, "second"},
    Misplaced{"second cross 20 px right", {1, 20, 0}, "second"},
    Misplaced{"second cross 40 px right", {1, 40, 0}, "second"},
    Misplaced{"second cross 20 px up", {1, 0, -20}, "third"},
    Misplaced{"second cross 40 px up", {1, 0, -40}, "third"},
    Misplaced{"second cross 20 px down", {1, 0, 20}, "third"},
    Misplaced{"second cross 40 px down", {1, 0, 40}, "third"}));
// clang-format on

} // namespace

namespace {

// The check's own process, killed outright: the guard it leaves puts the
// previous calibration back at once, before a replug or a restart could
// take the new one.
TEST_F(CheckRunTest, AKillOutrightLeavesThePreviousCalibration) {
    Calibrated(0);
    if (HasFatalFailure())
        return;
    StartCheck({"zelcalpu"});
    if (HasFatalFailure())
        return;
    kill(check.pid, SIGKILL);
    WaitForEnd(check);
    ASSERT_TRUE(WaitFor([&] { return !Exists(SandboxPath("state") + "/zelcalpu.pending"); }));
    PreviousIsBack();
    // A server started again, with what keeps a calibration across a restart
    // as it was, has the previous one.
    StopServer();
    KernelServerSetup setup;
    setup.hotplug = true;
    UseKernelServer(setup);
    if (HasFatalFailure())
        return;
    std::string err;
    EXPECT_EQ(Apply({"zelcalpu"}, &err).status, 0) << err;
    EXPECT_EQ(MatrixOf(panel->model.name), oldMatrix);
}

// The pids of the processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    const std::string list = ReadWholeFile("/proc/" + std::to_string(parent) + "/task/" +
                                           std::to_string(parent) + "/children");
    std::istringstream words(list);
    for (pid_t pid; words >> pid;)
        children.push_back(pid);
    return children;
}

struct Recovery {
    const char *what;
    std::vector<std::string> arguments; // the next zelcal-apply, as root
    bool watcher;
};

void PrintTo(const Recovery &c, std::ostream *os) {
    *os << c.what;
}

class RecoveryTest : public CheckRunTest, public ::testing::WithParamInterface<Recovery> {};

// A check that could put nothing back (its guard gone too, as in a power
// cut): the next zelcal-apply of any kind puts the previous calibration
// back before anything else, the data file among it, and says so.
TEST_P(RecoveryTest, TheNextRunPutsThePreviousCalibrationBackFirst) {
    const Recovery &c = GetParam();
    Calibrated(0);
    if (HasFatalFailure())
        return;
    StartCheck({"zelcalpu"});
    if (HasFatalFailure())
        return;
    for (pid_t guard : ChildrenOf(check.pid))
        kill(guard, SIGKILL);
    kill(check.pid, SIGKILL);
    WaitForEnd(check);
    ASSERT_TRUE(Exists(SandboxPath("state") + "/zelcalpu.pending"));
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), newFile);
    StopServer();
    KernelServerSetup setup;
    setup.hotplug = true;
    UseKernelServer(setup);
    if (HasFatalFailure())
        return;
    const std::string putBack =
        "zelcal-apply: put back the calibration before the one a check did not confirm (it "
        "ended before a touch did)";
    if (c.watcher) {
        StartWatcher(c.arguments);
        std::vector<std::string> said = SaidLines(1, true);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0].rfind(putBack, 0), 0u) << said[0];
        ASSERT_TRUE(WaitFor([&] { return MatrixOf(panel->model.name) == oldMatrix; }));
    } else {
        std::string err;
        EXPECT_EQ(Apply(c.arguments, &err).status, 0) << err;
        EXPECT_EQ(err.rfind(putBack, 0), 0u) << err;
    }
    PreviousIsBack();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Recoveries, RecoveryTest, ::testing::Values(
    Recovery{"the next one-shot run", {"zelcalpu"}, false},
    Recovery{"a watcher at the session's start", {"--watch", "zelcalpu"}, true}));
// clang-format on

// A check that ended before a touch did, its guard gone too, is shown
// again by zelcal-apply --check, and a touch on each cross keeps it.
TEST_F(CheckRunTest, ACheckThatEndedEarlyIsShownAgainWithCheck) {
    Calibrated(0);
    if (HasFatalFailure())
        return;
    StartCheck({"zelcalpu"});
    if (HasFatalFailure())
        return;
    for (pid_t guard : ChildrenOf(check.pid))
        kill(guard, SIGKILL);
    kill(check.pid, SIGKILL);
    WaitForEnd(check);
    ASSERT_TRUE(Exists(SandboxPath("state") + "/zelcalpu.pending"));
    StartCheck({"--check", "zelcalpu"});
    if (HasFatalFailure())
        return;
    TouchTheCrosses();
    EXPECT_EQ(EndOfCheck().status, 0) << StandardError(check);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), newFile);
    EXPECT_TRUE(Exists(SandboxPath("xorg.conf.d") + "/99-zelcalpu.conf"));
    EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcalpu.pending"));
}

class CalibrationTrialTest;

struct Trial {
    const char *what;
    std::vector<std::string> arguments; // before the program's name
    bool unprivileged;                  // run by the user, not root
    std::function<void(CalibrationTrialTest &)> act;
    int status;
    const char *said; // how its one line begins
};

void PrintTo(const Trial &c, std::ostream *os) {
    *os << c.what;
}

// The test of the calibration in effect, as the user answers it.
class TrialScreen : public CheckRunTest {
  public:
    // The finger on each cross, `off` px right of where it shows.
    void Touch(double off) {
        TouchCheckCrosses(dpy, window, [&](int, double x, double y) {
            Tap(*panel, RawX(Worn, x + off, Whole, 1023), RawY(Worn, y, Whole, 1023));
        });
    }
    void Key(KeySym key) {
        TapKey(dpy, key);
        XSync(dpy, False);
    }

    // Whether the check's window heads itself with `text`, as a user reads
    // it: the band of its first line, a sixth of the way down, pixel for
    // pixel as the server draws that text in the check's font, and nothing
    // else in it.
    bool HeadingReads(const std::string &text) {
        return WaitFor([&] { return ShowsText(CaptureScreen(dpy), dpy, Whole, text); });
    }

    // Everything a calibration is: the data files, what keeps one across a
    // restart, the check's records, and the panel's matrix.
    std::string Everything() {
        std::ostringstream all;
        for (const std::string &folder :
             {std::string(ZELCAL_SANDBOX_ETC), SandboxPath("xorg.conf.d"), SandboxPath("state")})
            for (const auto &[name, what] : DirectorySnapshot(folder))
                all << folder << "/" << name << ": " << what << "\n";
        for (float value : MatrixOf(panel->model.name))
            all << value << " ";
        return all.str();
    }

    // The test's end: `status`, and one line that begins with `begins` and
    // says `unchanged`; everything as `kept` had it.
    void ExpectItsEnd(int status, const char *begins, const char *unchanged,
                      const std::string &kept) {
        ProgramEnd end = EndOfCheck();
        EXPECT_EQ(end.status, status);
        const std::string said = StandardOutput(check) + StandardError(check);
        EXPECT_EQ(said.rfind(begins, 0), 0u) << said;
        EXPECT_NE(said.find(unchanged), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(Everything(), kept);
    }
};

class CalibrationTrialTest : public TrialScreen, public ::testing::WithParamInterface<Trial> {};

// After a kept calibration, zelcal-apply --check shows the check again as a
// test of the calibration in effect, by root or by the user, and says how
// the touches landed; whatever they say, nothing changes.
TEST_P(CalibrationTrialTest, TestsTheCalibrationInEffectAndChangesNothing) {
    const Trial &c = GetParam();
    CalibratedAndKept();
    if (HasFatalFailure())
        return;
    const std::string kept = Everything();

    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("zelcalpu");
    StartCheck(arguments, c.unprivileged);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(HeadingReads("Touch the cross to test the calibration"));
    c.act(*this);
    ExpectItsEnd(c.status, c.said, "; nothing changed", kept);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Trials, CalibrationTrialTest, ::testing::Values(
    Trial{"touches on the crosses", {"--check"}, false, [](CalibrationTrialTest &t) { t.Touch(0); }, 0, "zelcal-apply: the calibration in effect holds: each touch landed within "},
    Trial{"touches on the crosses, by the user", {"--check"}, true, [](CalibrationTrialTest &t) { t.Touch(0); }, 0, "zelcal-apply: the calibration in effect holds: each touch landed within "},
    Trial{"a touch 30 px right of the first cross", {"--check"}, false, [](CalibrationTrialTest &t) { t.Touch(30); }, 1, "zelcal-apply: the calibration in effect is off: the touch on the first cross landed "},
    Trial{"the countdown run out", {"--check", "--check-time", "3"}, false, [](CalibrationTrialTest &) {}, 1, "zelcal-apply: the calibration in effect was not tested: no touch came before the time ran out"},
    Trial{"the e key", {"--check"}, true, [](CalibrationTrialTest &t) { t.Key(XK_e); }, 1, "zelcal-apply: the calibration in effect was not tested: the check was cancelled with the e key"}));
// clang-format on

struct GermanTrial {
    const char *what;
    double off; // px right of each cross the finger lands
    int status;
    const char *said; // how its one line begins
};

void PrintTo(const GermanTrial &c, std::ostream *os) {
    *os << c.what;
}

class GermanTrialTest : public TrialScreen, public ::testing::WithParamInterface<GermanTrial> {};

// In a session in German, the test of the calibration in effect shows its
// words in German, read back from the screen at its first cross (its clock
// stands still, and the seconds with it), and says how the touches landed
// in German; only the words change: nothing else does.
TEST_P(GermanTrialTest, TheCheckAndItsLineAreInGerman) {
    const GermanTrial &c = GetParam();
    const DrawnInGerman german;
    ASSERT_TRUE(german.ready) << german.why;
    CalibratedAndKept();
    if (HasFatalFailure())
        return;
    const std::string kept = Everything();
    const char *preload = std::getenv("LD_PRELOAD");
    StartCheck({"--check", "zelcalpu"}, false,
               {InGerman,
                "LD_PRELOAD=" + std::string(preload ? preload : "") + ":" + ZELCAL_FROZEN_CLOCK});
    if (HasFatalFailure())
        return;
    // The words in the area's middle, between the crosses' rings at its
    // corners.
    const ScreenImage expected =
        ExpectedCheckWords(dpy, Whole, "Tippen Sie auf das Kreuz, um die Kalibrierung zu testen",
                           "Der Test endet in 15\u00a0s");
    ScreenImage shown;
    const bool read = WaitFor([&] {
        shown = CaptureScreen(dpy);
        for (int y = Whole.height / 6; y < Whole.height * 5 / 6; ++y)
            for (int x = Whole.width / 6; x < Whole.width * 5 / 6; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * Whole.width + x;
                if (shown.pixels[at] != expected.pixels[at])
                    return false;
            }
        return true;
    });
    if (!read) {
        WritePng(shown, "zelcal-apply-german-check-shown.png");
        WritePng(expected, "zelcal-apply-german-check-expected.png");
    }
    EXPECT_TRUE(read) << "see zelcal-apply-german-check-shown.png and -expected.png";
    Touch(c.off);
    ExpectItsEnd(c.status, c.said, "; nichts wurde geändert", kept);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Trials, GermanTrialTest, ::testing::Values(
    GermanTrial{"touches on the crosses", 0, 0, "zelcal-apply: die geltende Kalibrierung stimmt: jede Berührung lag höchstens "},
    GermanTrial{"a touch 30 px right of the first cross", 30, 1, "zelcal-apply: die geltende Kalibrierung weicht ab: die Berührung am ersten Kreuz lag "}));
// clang-format on

// Only the calibration in effect is tested: where another program set the
// panel's matrix since, the test says so before any cross, and changes
// nothing.
TEST_F(CheckRunTest, OnlyTheCalibrationInEffectIsTested) {
    CalibratedAndKept();
    if (HasFatalFailure())
        return;
    SetMatrix(panel->model.name, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    const std::vector<float> other = MatrixOf(panel->model.name);
    std::string err;
    EXPECT_EQ(Apply({"--check", "zelcalpu"}, &err).status, 1);
    EXPECT_EQ(err,
              "zelcal-apply: '" + panel->model.name + "' is not mapped as " + DataPath("zelcalpu") +
                  " gives: the calibration confirmed is not in effect, and a test would say "
                  "nothing of it; put it in effect with: zelcal-apply zelcalpu, then test it\n");
    EXPECT_EQ(MatrixOf(panel->model.name), other);
}

// A data file that someone else changed while the check waited is theirs:
// the check's end leaves it as it is, and says so.
TEST_F(CheckRunTest, ADataFileChangedMeanwhileIsLeftAsItIs) {
    Calibrated(0);
    if (HasFatalFailure())
        return;
    StartCheck({"zelcalpu"});
    if (HasFatalFailure())
        return;
    WriteWholeFile(DataPath("zelcalpu"), "50 950 50 950 1");
    TapKey(dpy, XK_e);
    XSync(dpy, False);
    EXPECT_EQ(EndOfCheck().status, 1);
    EXPECT_NE(StandardError(check).find("left " + DataPath("zelcalpu") +
                                        " as it is: it changed since the check began"),
              std::string::npos)
        << StandardError(check);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), "50 950 50 950 1");
}

// The countdown is 15 s for each cross unless asked otherwise, and only the
// panel's touches count: a mouse's clicks on the cross, as many as they
// come, neither keep the calibration nor end the check.
TEST_F(CheckRunTest, OnlyThePanelsTouchesCountForTheWhole15Seconds) {
    Calibrated(0);
    if (HasFatalFailure())
        return;
    const auto start = std::chrono::steady_clock::now();
    StartCheck({"zelcalpu"});
    if (HasFatalFailure())
        return;
    TouchCheckCrosses(dpy, window, [&](int cross, double x, double y) {
        if (cross == 0)
            for (int click = 0; click < 3; ++click) {
                Touch(dpy, static_cast<int>(x), static_cast<int>(y));
                XSync(dpy, False);
            }
    });
    auto end = WaitForEnd(check, std::chrono::seconds(90));
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(StandardError(check).rfind("zelcal-apply: put the previous calibration back: no "
                                         "touch came before the time ran out",
                                         0),
              0u)
        << StandardError(check);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(14900));
    PreviousIsBack();
}

// One check at a time: a second one refuses while the first runs, which
// goes on as if nothing had happened.
TEST_F(CheckRunTest, TwoChecksAtOnceAreOne) {
    Calibrated(0);
    if (HasFatalFailure())
        return;
    StartCheck({"zelcalpu"});
    if (HasFatalFailure())
        return;
    std::string err;
    EXPECT_EQ(Apply({"zelcalpu"}, &err).status, 1);
    EXPECT_EQ(err, "zelcal-apply: a check of zelcalpu's calibration runs now; try again once it "
                   "has ended\n");
    TouchTheCrosses();
    EXPECT_EQ(EndOfCheck().status, 0) << StandardError(check);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), newFile);
}

// No other user can take the check's lock, nor hold anything a check
// waits for: a local user's process holding whatever it may open of the
// records changes nothing, and the check keeps the calibration.
TEST_F(CheckRunTest, NoOtherUserCanHoldTheLock) {
    Calibrated(0);
    if (HasFatalFailure())
        return;
    const std::string state = SandboxPath("state");
    OtherUserHold held = HoldAsUser(65534, 65534,
                                    {state + "/locks/zelcalpu.lock", state + "/locks", state,
                                     state + "/zelcalpu.confirmed", state + "/zelcalpu.lock"});
    ASSERT_EQ(held.errors.size(), 5u);
    EXPECT_EQ(held.errors[0], EACCES);
    EXPECT_EQ(held.errors[1], EACCES);
    StartCheck({"zelcalpu"});
    if (HasFatalFailure()) {
        Release(held);
        return;
    }
    TouchTheCrosses();
    EXPECT_EQ(EndOfCheck().status, 0) << StandardError(check);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), newFile);
    // The watcher, as root, is not kept waiting either.
    std::string err;
    EXPECT_EQ(Apply({"zelcalpu"}, &err).status, 0) << err;
    Release(held);
}

// A user's watcher, which may not take the check's lock, waits while a
// check runs, as the process its record names tells it, and applies the
// calibration once the check kept it.
TEST_F(CheckRunTest, AUsersWatcherWaitsWhileACheckRuns) {
    Calibrated(0);
    if (HasFatalFailure())
        return;
    StartCheck({"zelcalpu"});
    if (HasFatalFailure())
        return;
    const std::vector<float> checked = MatrixOf(panel->model.name);
    ASSERT_NE(checked, oldMatrix);
    ProgramOptions options;
    options.unprivileged = true;
    StartWatcher({"--watch", "-v", "zelcalpu"}, options);
    const std::vector<std::string> said = SaidLines(1);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "zelcal-apply: at start: a check runs; waiting for its end");
    EXPECT_EQ(MatrixOf(panel->model.name), checked);
    TouchTheCrosses();
    EXPECT_EQ(EndOfCheck().status, 0) << StandardError(check);
    const std::vector<std::string> after = SaidLines(2);
    ASSERT_EQ(after.size(), 2u) << StandardOutput(watcher);
    EXPECT_EQ(after[1].rfind("zelcal-apply: a check began or ended", 0), 0u) << after[1];
    EXPECT_EQ(MatrixOf(panel->model.name), checked);
    EXPECT_EQ(Stop().status, 0);
}

struct StateFolderCase {
    const char *what;
    const char *make; // the shell's words that make the folder so, "STATE" its path
    const char *error;
};

void PrintTo(const StateFolderCase &c, std::ostream *os) {
    *os << c.what;
}

class StateFolderTest : public CheckRunTest,
                        public ::testing::WithParamInterface<StateFolderCase> {};

// The check's records are kept in a folder of root's own that no one else
// may write, never through a link into another folder: where it is not so,
// nothing is applied and nothing written there.
TEST_P(StateFolderTest, AFolderOthersMayWriteIsNeverUsed) {
    const StateFolderCase &c = GetParam();
    Calibrated(0);
    if (HasFatalFailure())
        return;
    const std::string state = SandboxPath("state");
    const std::string elsewhere = SandboxPath("elsewhere");
    std::string command = std::string("rm -rf '") + state + "' '" + elsewhere + "' && mkdir '" +
                          elsewhere + "' && " + c.make;
    for (std::size_t at; (at = command.find("STATE")) != std::string::npos;)
        command.replace(at, 5, "'" + state + "'");
    for (std::size_t at; (at = command.find("ELSEWHERE")) != std::string::npos;)
        command.replace(at, 9, "'" + elsewhere + "'");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string err;
    EXPECT_EQ(Apply({"zelcalpu"}, &err).status, 1);
    EXPECT_EQ(err, "zelcal-apply: cannot keep the records of the check in " + state + ": " +
                       c.error + "\n");
    EXPECT_EQ(ReadWholeFile(elsewhere + "/zelcalpu.pending"), "");
    EXPECT_FALSE(Exists(elsewhere + "/locks"));
    EXPECT_FALSE(Exists(state + "/zelcalpu.pending"));
    EXPECT_EQ(MatrixOf(panel->model.name), oldMatrix);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Folders, StateFolderTest, ::testing::Values(
    StateFolderCase{"a link to another folder", "ln -s ELSEWHERE STATE", "Not a directory"},
    StateFolderCase{"written by its group", "mkdir -m 0775 STATE", "Operation not permitted"},
    StateFolderCase{"written by all", "mkdir -m 0777 STATE", "Operation not permitted"},
    StateFolderCase{"another user's", "mkdir STATE && chown 65534 STATE", "Operation not permitted"},
    StateFolderCase{"its locks' folder entered by all", "mkdir -p STATE/locks && chmod 0755 STATE/locks", "Operation not permitted"}));
// clang-format on

// The display gone during the check (the server stopped): the files go
// back as they were, and it says so in one line.
TEST_F(CheckRunTest, TheDisplayLostPutsThePreviousFilesBack) {
    Calibrated(0);
    if (HasFatalFailure())
        return;
    StartCheck({"zelcalpu"});
    if (HasFatalFailure())
        return;
    StopServer();
    auto end = WaitForEnd(check);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(StandardError(check).rfind("zelcal-apply: lost the connection to the X server during "
                                         "the check; put the previous calibration back",
                                         0),
              0u)
        << StandardError(check);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), OldCalibration);
    EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcalpu.pending"));
    EXPECT_FALSE(Exists(SandboxPath("xorg.conf.d") + "/99-zelcalpu.conf"));
}

} // namespace
