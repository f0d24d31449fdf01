// Before any X header, through the fixture: Xlib's macros would break it.
#include "ZelcalOnX.h"

#include "EndingPicture.h"
#include "e2e/apply/CalibrationPicture.h"
#include "fit/MapTargets.h"
#include "harness/FakeInput.h"
#include "harness/FileContents.h"
#include "harness/OtherUserHold.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"
#include "zelcal/EndingWords.h"

#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>

namespace {

class ZelcalOnXTest : public ZelcalOnX {};

struct Fitting {
    const char *what;
    int maxX;                       // the panel's raw range, 0 to maxX in both axes
    std::vector<std::string> asked; // zelcal's arguments
    const PanelProfile *program;    // the program that runs
};

void PrintTo(const Fitting &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalWholeJobTest : public ZelcalOnXTest, public ::testing::WithParamInterface<Fitting> {};

// The whole job, as the user: one password, the targets of the whole map
// (or the crosses of the program named), the check's touches, and the
// calibration kept for good, in the X server's configuration.
TEST_P(ZelcalWholeJobTest, OnePasswordTheCrossesACheckAndItIsKept) {
    const Fitting &c = GetParam();
    // The calibration in effect before: the program's that fits the panel.
    Ready(Panel(c.maxX), !c.program->wholeMap ? *c.program
                         : c.maxX == 1023     ? PROFILE_10BIT
                                              : PROFILE_12BIT);
    if (HasFatalFailure())
        return;
    Start(ZelcalUsers().adminPassword, c.asked);
    const bool wholeMap = c.program->wholeMap;
    if (wholeMap)
        WaitForMapScreen();
    else
        ASSERT_TRUE(WaitForScreen(dpy, ExpectedCalibrationScreen(dpy, *c.program, Whole, 0),
                                  "zelcal-whole-job-first-cross"))
            << Said();
    if (HasFatalFailure())
        return;
    // The root part draws nothing: it has no display to open.
    EXPECT_EQ(RootPartsDisplay(), "none") << Said();
    // It reads the panel beside the server, on a node of its own.
    EXPECT_EQ(RootPartsTestbed(), RootPartInputRoot()) << Said();
    if (wholeMap)
        CalibrateMapAndWaitForCheck();
    else
        CalibrateAndWaitForCheck(*c.program);
    if (HasFatalFailure())
        return;
    TouchTheCrosses();
    ProgramEnd end = End();
    EXPECT_EQ(end.status, 0) << Said();
    const std::string conf = SandboxPath("xorg.conf.d") + "/99-" + c.program->programName + ".conf";
    EXPECT_EQ(StandardOutput(zelcal).rfind(
                  "zelcal: kept the new calibration: each touch landed within ", 0),
              0u)
        << Said();
    EXPECT_NE(StandardOutput(zelcal).find("; wrote " + conf), std::string::npos) << Said();
    EXPECT_TRUE(Exists(conf));
    if (wholeMap) {
        EXPECT_EQ(touches, MapTargetCount);
        EXPECT_TRUE(Exists(DataPath("zelcal")));
    } else {
        EXPECT_NE(ReadWholeFile(DataPath(c.program->programName)), OldCalibration(*c.program));
    }
    EXPECT_EQ(PasswordPrompts(zelcal), 1) << Said();
    const int bound = c.maxX < 2047 ? CalibratedBound + 1 : CalibratedBound;
    EXPECT_LE(WorstLandingOnGrid(*panel, truth, Whole, "kept"), bound);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Programs, ZelcalWholeJobTest, ::testing::Values(
    Fitting{"a 10-bit panel", 1023, {}, &PROFILE_WHOLE_MAP},
    Fitting{"a 12-bit panel", 4095, {}, &PROFILE_WHOLE_MAP},
    Fitting{"a program named is the one", 2047, {"--program", "zelcalpu"}, &PROFILE_10BIT}));
// clang-format on

class ZelcalSameBytesTest : public ZelcalOnXTest,
                            public ::testing::WithParamInterface<const PanelProfile *> {};

// zelcal measures as the programs do: the same touches, by hand through the
// program as root and through zelcal as the user, give the same data file,
// byte for byte.
TEST_P(ZelcalSameBytesTest, TheSameTouchesGiveTheProgramsBytes) {
    const PanelProfile &profile = *GetParam();
    Ready(Panel(static_cast<int>(profile.PanelXmax)), profile);
    if (HasFatalFailure())
        return;
    const CrossMiss miss(1, 7, -5);
    // By hand, as the README says: the flag 0, then the program.
    std::string unfinished = OldCalibration(profile);
    unfinished.back() = '0';
    WriteConfirmedDataFile(profile.programName, unfinished);
    Calibrate(profile, *panel, range, Whole, miss);
    if (HasFatalFailure())
        return;
    const std::string byHand = ReadWholeFile(DataPath(profile.programName));
    ASSERT_NE(byHand, unfinished);

    WriteConfirmedDataFile(profile.programName, OldCalibration(profile));
    std::string err;
    ASSERT_EQ(Apply({profile.programName}, &err).status, 0) << err;
    ASSERT_EQ(MatrixOf(panel->model.name), oldMatrix);
    Start(ZelcalUsers().adminPassword, {"--program", profile.programName});
    std::vector<Window> before;
    TouchCrosses(profile, *panel, range, Whole, miss, &before);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] {
        return (check = NewOverrideRedirectWindow(dpy, before)) != None || !StillRunning(zelcal);
    }));
    ASSERT_NE(check, None) << Said();
    EXPECT_EQ(ReadWholeFile(DataPath(profile.programName)), byHand);
    TapKey(dpy, XK_e);
    XSync(dpy, False);
    EXPECT_EQ(End().status, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, ZelcalSameBytesTest,
                         ::testing::Values(&PROFILE_10BIT, &PROFILE_12BIT),
                         [](const ::testing::TestParamInfo<const PanelProfile *> &info) {
                             return std::string(info.param->programName);
                         });

// Of two panels, the one named is calibrated and kept, matched by its own
// name; the other's matrix stays as it was.
TEST_F(ZelcalOnXTest, TheDeviceNamedIsTheOneCalibrated) {
    MockedTouchscreen &left = TwoPanels();
    if (HasFatalFailure())
        return;
    TheRightOneCalibrated();
    if (HasFatalFailure())
        return;
    const std::string right = panel->model.name;
    const std::vector<float> leftMatrix = MatrixOf(left.model.name);
    Start(ZelcalUsers().adminPassword, {"--device", right});
    CalibrateAndWaitForCheck(PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    TouchTheCrosses();
    EXPECT_EQ(End().status, 0) << Said();
    const std::string kept =
        ReadWholeFile(SandboxPath("xorg.conf.d") + "/99-" + kind->programName + ".conf");
    EXPECT_NE(kept.find("\"Zelcal Right Touchscreen\""), std::string::npos) << kept;
    EXPECT_EQ(kept.find("Left"), std::string::npos) << kept;
    EXPECT_EQ(MatrixOf(left.model.name), leftMatrix);
    EXPECT_LE(KernelFixture::WorstLanding(*panel, range, Whole, "kept"), CalibratedBound);
}

// Asked for, the watcher starts with every session: an entry of the
// user's own, that a desktop takes, which starts zelcal-apply --watch, as
// installed beside zelcal, for the calibration kept (the whole map).
TEST_F(ZelcalOnXTest, AskedForTheWatcherStartsWithEverySession) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    // A home with no ~/.config yet: made as the user's alone, as XDG's
    // folders are.
    ASSERT_EQ(std::system(("rm -rf '" + ZelcalUserHome() + "/.config'").c_str()), 0);
    Start(ZelcalUsers().adminPassword, {"--autostart"});
    CalibrateAndWaitForCheck(PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    TouchTheCrosses();
    EXPECT_EQ(End().status, 0) << Said();
    const std::string entry = ZelcalUserHome() + "/.config/autostart/zelcal-apply-watch.desktop";
    EXPECT_NE(StandardOutput(zelcal).find(
                  "\nzelcal: zelcal-apply --watch starts with every session: " + entry + "\n"),
              std::string::npos)
        << Said();
    const std::string text = ReadWholeFile(entry);
    EXPECT_NE(text.find("\nExec=" + std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply --watch " +
                        kind->programName + "\n"),
              std::string::npos)
        << text;
    struct stat info {};
    ASSERT_EQ(stat(entry.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, getpwnam(ZelcalUsers().user.c_str())->pw_uid);
    for (const std::string folder : {"/.config", "/.config/autostart"}) {
        struct stat made {};
        ASSERT_EQ(stat((ZelcalUserHome() + folder).c_str(), &made), 0) << folder;
        EXPECT_EQ(made.st_mode & 07777, 0700u) << folder;
        EXPECT_EQ(made.st_uid, info.st_uid) << folder;
    }
    ProgramOptions validate;
    validate.arguments = {entry};
    RunningProgram validator = ::StartProgram("/usr/bin/desktop-file-validate", validate);
    const auto end = WaitForEnd(validator);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(StandardOutput(validator) + StandardError(validator), "");
}

// No panel on the server: one line, before any password.
TEST_F(ZelcalOnXTest, WithoutAPanelItSaysSoBeforeAnyPassword) {
    KernelServerSetup setup;
    setup.hotplug = true;
    UseKernelServer(setup);
    if (HasFatalFailure())
        return;
    Start(ZelcalUsers().adminPassword);
    ProgramEnd end = End();
    EXPECT_EQ(end.status, 1);
    const std::string said = StandardError(zelcal);
    EXPECT_EQ(said.rfind("zelcal: ", 0), 0u) << said;
    EXPECT_EQ(said, "zelcal: no touch panel is connected\n");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(PasswordPrompts(zelcal), 0) << Said();
}

struct NoDisplay {
    const char *what;
    std::vector<std::string> environment;
    const char *said;
};

void PrintTo(const NoDisplay &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalWithoutADisplayTest : public ::testing::TestWithParam<NoDisplay> {};

// Without a display to draw on, one line that says which is missing, and
// nothing asked.
TEST_P(ZelcalWithoutADisplayTest, SaysWhatIsMissing) {
    ProgramOptions options;
    options.displayEmpty = true;
    options.environment = GetParam().environment;
    RunningProgram zelcal = ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal", options);
    const auto end = WaitForEnd(zelcal);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(StandardError(zelcal), GetParam().said);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sessions, ZelcalWithoutADisplayTest, ::testing::Values(
    NoDisplay{"no session at all", {"WAYLAND_DISPLAY="}, "zelcal: cannot open display: DISPLAY is not set\n"},
    NoDisplay{"a Wayland session without Xwayland", {"WAYLAND_DISPLAY=wayland-1"},
              "zelcal: this Wayland session has no Xwayland, and the calibration window needs "
              "Xwayland: turn it on in the compositor's settings\n"}));
// clang-format on

// A wrong command line changes nothing and says how it goes; the short
// options are the long ones'.
TEST(ZelcalCommandLineTest, AWrongCommandLineIsRefusedWithStatus2) {
    // clang-format off
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string firstLine; // of standard error, or of standard output for status 0
    } cases[] = {
        {{"--check-time", "2"}, 2, "zelcal: option '--check-time' needs a number of seconds from 3 to 600, not '2'"},
        {{"-t", "1"}, 2, "zelcal: option '--check-time' needs a number of seconds from 3 to 600, not '1'"},
        {{"--check-time", "20s"}, 2, "zelcal: option '--check-time' needs a number of seconds from 3 to 600, not '20s'"},
        {{"--program", "zelcalx"}, 2, "zelcal: no calibration program 'zelcalx' (zelcalpu or zelcals)"},
        {{"--device", ""}, 2, "zelcal: option '--device' needs a name, an id or a node, not an empty one"},
        {{"now"}, 2, "zelcal: no argument is taken, yet 'now' was given"},
        {{"-x"}, 2, "zelcal: unrecognized option '-x'"},
        {{"-a", "-t", "3", "-p", "zelcalpu", "-d", "panel", "-o", "HDMI-1", "-h"}, 0, "usage: zelcal [-p PROGRAM] [-d NAME|ID|NODE] [-o NAME] [-t SECONDS] [-a]"},
    };
    // clang-format on
    for (const auto &c : cases) {
        ProgramOptions options;
        options.arguments = c.arguments;
        RunningProgram zelcal =
            ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal", options);
        const auto end = WaitForEnd(zelcal);
        ASSERT_TRUE(end && end->exited);
        EXPECT_EQ(end->status, c.status) << c.firstLine;
        const std::string said = c.status ? StandardError(zelcal) : StandardOutput(zelcal);
        EXPECT_EQ(said.substr(0, said.find('\n')), c.firstLine);
    }
}

// A wrong password: nothing runs as root, nothing changes.
TEST_F(ZelcalOnXTest, ARefusedPasswordChangesNothing) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    Start("not-the-password");
    ProgramEnd end = End();
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(StandardError(zelcal),
              "zelcal: authentication refused or cancelled: the calibration in effect stays as it "
              "was\n")
        << Said();
    EXPECT_GE(PasswordPrompts(zelcal), 1);
    OldIsInEffect(PROFILE_10BIT);
}

struct NoAgent {
    const char *what;
    std::vector<std::string> asked; // zelcal's arguments
    const char *calibrated;         // the only program whose data file holds a calibration
    bool dataFile;                  // the chosen program's data file is there
    const char *program;            // the program the commands name
    // The other program, and the panels it fits, where it may be the one.
    const char *other;
    const char *otherPanel;
};

void PrintTo(const NoAgent &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalWithoutAnAgentTest : public ZelcalOnXTest,
                                 public ::testing::WithParamInterface<NoAgent> {};

// Without a polkit agent (no terminal, no desktop agent): one line, which
// names the panel, says to start zelcal from a terminal, and gives the
// commands to run instead, filled in with the program the root part would
// choose and its data file, as far as the user can tell.
TEST_P(ZelcalWithoutAnAgentTest, ItNamesThePanelTheTerminalAndTheCommands) {
    const NoAgent &c = GetParam();
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    for (const PanelProfile *profile : PanelProfiles) {
        if (c.calibrated && profile->programName != std::string(c.calibrated)) {
            ASSERT_EQ(std::remove(DataPath(profile->programName).c_str()), 0);
        }
    }
    if (!c.dataFile) {
        ASSERT_EQ(std::remove(DataPath(c.program).c_str()), 0);
    }
    Start("", c.asked);
    ProgramEnd end = End();
    EXPECT_EQ(end.status, 1);
    const std::string program = c.program, data = DataPath(c.program);
    const std::string clear =
        c.dataFile ? "sed -i --follow-symlinks 's/ 1$/ 0/' " + data + "; " : std::string();
    const std::string others = c.other ? std::string("; a ") + c.otherPanel + " panel takes " +
                                             c.other + " and " + DataPath(c.other)
                                       : std::string();
    EXPECT_EQ(StandardError(zelcal),
              "zelcal: no polkit agent answers to ask for the password (no desktop session): "
              "start zelcal from a terminal, where polkit asks for it; or calibrate Zelcal USB "
              "Touchscreen with " +
                  program + " (its data file " + data + others +
                  ") by hand, from a terminal in this session: zelcal-apply " + program +
                  "; then as root: " + clear + program + "; zelcal-apply " + program + "\n")
        << Said();
    EXPECT_EQ(PasswordPrompts(zelcal), 0) << Said();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Choices, ZelcalWithoutAnAgentTest, ::testing::Values(
    NoAgent{"both programs calibrated: the finest, and the other said", {}, nullptr, true, "zelcals", "zelcalpu", "10-bit"},
    NoAgent{"only zelcalpu calibrated: it, and the other said", {}, "zelcalpu", true, "zelcalpu", "zelcals", "12-bit"},
    NoAgent{"a program named: it alone", {"--program", "zelcalpu"}, nullptr, true, "zelcalpu", nullptr, nullptr},
    NoAgent{"no data file: no flag to clear", {"--program", "zelcals"}, nullptr, false, "zelcals", nullptr, nullptr}));
// clang-format on

// Without a runtime folder of the session's, zelcal's lock goes into the
// user's own cache folder, and only where no one else may write into it: a
// folder its group may write is no place for a lock another user could
// hold first.
TEST_F(ZelcalOnXTest, TheLockIsTakenOnlyInAFolderNoOneElseMayWrite) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    const std::string cache = ZelcalUserHome() + "/.cache";
    struct stat home;
    ASSERT_EQ(stat(ZelcalUserHome().c_str(), &home), 0);
    mkdir(cache.c_str(), 0700);
    ASSERT_EQ(chown(cache.c_str(), home.st_uid, home.st_gid), 0);
    for (const mode_t mode : {0770, 0750, 0700}) {
        ASSERT_EQ(chmod(cache.c_str(), mode), 0);
        zelcal = StartZelcalAsUser(server->display, "", {}, {"XDG_RUNTIME_DIR="});
        ProgramEnd end = End();
        EXPECT_EQ(end.status, 1);
        // Past the lock, nothing asks for the password here.
        const std::string said = StandardError(zelcal);
        EXPECT_EQ(said.rfind(mode == 0770 ? "zelcal: cannot take zelcal's lock: "
                                          : "zelcal: no polkit agent answers",
                             0),
                  0u)
            << std::oct << mode << ": " << said;
    }
    OldIsInEffect(PROFILE_10BIT);
}

// Several panels: listed, before any password is asked.
TEST_F(ZelcalOnXTest, SeveralPanelsAreListedBeforeAnyPassword) {
    TwoPanels();
    if (HasFatalFailure())
        return;
    Start(ZelcalUsers().adminPassword);
    ProgramEnd end = End();
    EXPECT_EQ(end.status, 1);
    const std::string said = StandardError(zelcal);
    EXPECT_NE(said.find("Zelcal Left Touchscreen"), std::string::npos) << said;
    EXPECT_NE(said.find("Zelcal Right Touchscreen"), std::string::npos) << said;
    EXPECT_NE(said.find("--device"), std::string::npos) << said;
    EXPECT_EQ(PasswordPrompts(zelcal), 0) << Said();
}

// The e key at the calibration: one line, and nothing changed.
TEST_F(ZelcalOnXTest, TheEKeyCancelsAndChangesNothing) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    Start(ZelcalUsers().adminPassword);
    WaitForMapScreen();
    if (HasFatalFailure())
        return;
    TapKey(dpy, XK_e);
    XSync(dpy, False);
    ProgramEnd end = End();
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(StandardError(zelcal),
              "zelcal: the calibration was cancelled with the e key: the calibration in effect "
              "stays as it was\n")
        << Said();
    OldIsInEffect(PROFILE_10BIT);
}

// Without a keyboard, a calibration started by mistake ends by itself: no
// touch for the half minute the screen counts down, and the run stops,
// the calibration in effect as it was, offering to try again.
TEST_F(ZelcalOnXTest, WithoutATouchTheCalibrationEndsByItself) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    Start(ZelcalUsers().adminPassword);
    WaitForMapScreen();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] { return !StandardError(zelcal).empty(); }, std::chrono::seconds(60)))
        << Said();
    // Its ending offers to try again; a touch anywhere else closes it.
    const PlainWords none = NoTouchWords();
    ASSERT_TRUE(WaitForScreen(dpy,
                              ExpectedEnding(dpy, Whole,
                                             {"The previous calibration is back", none.reason,
                                              none.advice, TryAgainWords}),
                              "zelcal-no-touch-ending"))
        << Said();
    const auto [rx, ry] = RawOf(truth, 40, 740, Whole, panel->model.maxX, panel->model.maxY);
    Tap(*panel, rx, ry);
    ProgramEnd end = End();
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(StandardError(zelcal),
              "zelcal: no touch came for 30 seconds: the calibration in effect stays as it was\n")
        << Said();
    EXPECT_EQ(PasswordPrompts(zelcal), 1) << Said();
    OldIsInEffect(PROFILE_10BIT);
}

// The panel unplugged at a program's calibration, then the e key: the
// matrix zelcal set to measure through cannot be set back on a device that
// is gone, and the line says so rather than that all is as it was; the
// files are.
TEST_F(ZelcalOnXTest, AMatrixThatCannotBeSetBackIsSaidSo) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    const std::string data = ReadWholeFile(DataPath(PROFILE_10BIT.programName));
    Start(ZelcalUsers().adminPassword, {"--program", "zelcalpu"});
    WaitForFirstCross("zelcal-unplugged-first-cross");
    if (HasFatalFailure())
        return;
    const std::string name = panel->model.name;
    Unplug(*panel);
    ASSERT_TRUE(WaitForNoDevice(name));
    TapKey(dpy, XK_e);
    XSync(dpy, False);
    ProgramEnd end = End();
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(StandardError(zelcal).rfind("zelcal: the calibration was cancelled with the e key: "
                                          "the calibration in effect stays as it was; the panel's "
                                          "matrix could not be set back: ",
                                          0),
              0u)
        << Said();
    EXPECT_EQ(ReadWholeFile(DataPath(PROFILE_10BIT.programName)), data);
}

// One zelcal at a time.
TEST_F(ZelcalOnXTest, ASecondOneRefusesWhileOneRuns) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    Start(ZelcalUsers().adminPassword);
    WaitForFirstCross("zelcal-first-cross");
    if (HasFatalFailure())
        return;
    RunningProgram second = StartZelcalAsUser(server->display, ZelcalUsers().adminPassword);
    auto secondEnd = WaitForEnd(second);
    ASSERT_TRUE(secondEnd && secondEnd->exited);
    EXPECT_EQ(secondEnd->status, 1);
    EXPECT_EQ(StandardError(second), "zelcal: another zelcal runs: one calibration at a time\n");
    EXPECT_EQ(PasswordPrompts(second), 0);
    TapKey(dpy, XK_e);
    XSync(dpy, False);
    End();
    OldIsInEffect(PROFILE_10BIT);
}

// Without a runtime folder, the lock that keeps one zelcal at a time is in
// a folder of the user's own: another user's lock file of the name a
// shared folder would have, held, stops nothing.
TEST_F(ZelcalOnXTest, AnotherUsersLockStopsNoOne) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    const passwd *user = getpwnam(ZelcalUsers().user.c_str());
    const passwd *other = getpwnam(ZelcalUsers().admin.c_str());
    ASSERT_TRUE(user && other);
    const std::string uid = std::to_string(user->pw_uid);
    OtherUserHold held = HoldAsUser(
        other->pw_uid, other->pw_gid,
        {"/tmp/zelcal-" + uid + ".lock", "/tmp/zelcal-" + uid, "/run/user/" + uid}, true);
    zelcal =
        StartZelcalAsUser(server->display, ZelcalUsers().adminPassword, {}, {"XDG_RUNTIME_DIR="});
    WaitForFirstCross("zelcal-first-cross-no-runtime-folder");
    if (HasFatalFailure())
        return;
    struct stat lock {};
    EXPECT_EQ(lstat((ZelcalUserHome() + "/.cache/zelcal.lock").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_uid, user->pw_uid);
    TapKey(dpy, XK_e);
    XSync(dpy, False);
    EXPECT_EQ(End().status, 1);
    Release(held);
    OldIsInEffect(PROFILE_10BIT);
}

struct Ending {
    const char *what;
    bool atCheck; // else at the calibration's first cross
    int signal;
    double miss;
    const char *said; // how zelcal's line begins; nothing for a kill outright
};

void PrintTo(const Ending &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalEndingTest : public ZelcalOnXTest, public ::testing::WithParamInterface<Ending> {};

// However zelcal ends before a touch confirmed the new calibration, even
// killed outright at any step, the previous one is in effect afterwards.
TEST_P(ZelcalEndingTest, ThePreviousCalibrationStays) {
    const Ending &c = GetParam();
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    Start(ZelcalUsers().adminPassword);
    if (c.atCheck) {
        CalibrateAndWaitForCheck(PROFILE_10BIT, c.miss);
        if (HasFatalFailure())
            return;
    } else {
        WaitForFirstCross("zelcal-first-cross");
        if (HasFatalFailure())
            return;
    }
    if (c.signal)
        kill(zelcal.pid, c.signal);
    else
        TouchTheCrosses();
    auto end = WaitForEnd(zelcal, std::chrono::seconds(60));
    ASSERT_TRUE(end);
    if (c.said) {
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->status, 1);
        EXPECT_EQ(StandardError(zelcal).rfind(c.said, 0), 0u) << Said();
    }
    // The part that runs as root puts it back once zelcal is gone, in its
    // own time: the window goes first, then the new calibration's file.
    ASSERT_TRUE(WaitFor([&] { return !Exists(SandboxPath("state") + "/zelcal.pending"); }));
    ASSERT_TRUE(WaitFor([&] { return OverrideRedirectWindows(dpy).empty(); }));
    WaitFor([&] { return !Exists(DataPath("zelcal")); });
    OldIsInEffect(PROFILE_10BIT);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Endings, ZelcalEndingTest, ::testing::Values(
    Ending{"a misplaced touch at the check", true, 0, 42, "zelcal: put the previous calibration back: the touch on the first cross landed "},
    Ending{"SIGTERM at the check", true, SIGTERM, 0, "zelcal: put the previous calibration back: the check was ended by a signal"},
    Ending{"SIGKILL at the check", true, SIGKILL, 0, nullptr},
    Ending{"SIGKILL at the calibration", false, SIGKILL, 0, nullptr}));
// clang-format on

enum class Scene { NoPanel, SeveralPanels, NoAgent, WrongPassword, MissedCheck, Kept };

struct Shown {
    const char *what;
    Scene scene;
    const char *title;
    int status;
};

void PrintTo(const Shown &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalEndingShownTest : public ZelcalOnXTest, public ::testing::WithParamInterface<Shown> {
  protected:
    // A session from the menu has no terminal to read a line on: the line's
    // words stay on the screen, under the ending's title, until a touch, a
    // click or a key dismisses them. Its clock stands still here, so that
    // the seconds it would stay for run out only once the test has looked.
    void StartFrozen(const std::string &password) {
        zelcal = StartZelcalAsUser(server->display, password, {}, {FrozenClock()});
    }

    // zelcal's last line, without "zelcal: " (and, for a calibration kept,
    // without what the ending's title says), once it is said.
    std::string LastLine(bool kept) {
        std::string line;
        EXPECT_TRUE(WaitFor([&] {
            const std::string said = kept ? StandardOutput(zelcal) : StandardError(zelcal);
            const std::string prefix = kept ? "zelcal: kept the new calibration: " : "zelcal: ";
            const std::size_t at = said.rfind(prefix);
            if (at == std::string::npos || said.back() != '\n')
                return false;
            line = said.substr(at + prefix.size());
            line.pop_back();
            return true;
        })) << Said();
        return line;
    }
};

// Every ending is on the screen, over the whole calibration area, until
// dismissed: the title, and the words of zelcal's line.
TEST_P(ZelcalEndingShownTest, TheEndingIsShownUntilDismissed) {
    const Shown &c = GetParam();
    std::string password = ZelcalUsers().adminPassword;
    switch (c.scene) {
    case Scene::NoPanel: {
        KernelServerSetup setup;
        setup.hotplug = true;
        UseKernelServer(setup);
        break;
    }
    case Scene::SeveralPanels:
        TwoPanels();
        break;
    default:
        Ready(Panel(1023), PROFILE_10BIT);
        password = c.scene == Scene::NoAgent         ? ""
                   : c.scene == Scene::WrongPassword ? "not-the-password"
                                                     : password;
    }
    if (HasFatalFailure())
        return;
    StartFrozen(password);
    if (c.scene == Scene::MissedCheck || c.scene == Scene::Kept) {
        CalibrateAndWaitForCheck(PROFILE_10BIT, c.scene == Scene::MissedCheck ? 42 : 0);
        if (HasFatalFailure())
            return;
        TouchTheCrosses();
    }
    const std::string line = LastLine(c.scene == Scene::Kept);
    // On the screen, the line as a sentence; a check missed or a
    // calibration kept in words with no figures, and a way to try again.
    char sentence[8192];
    AsSentence(line.c_str(), sentence, sizeof sentence);
    const PlainWords missed = CheckEndingWords(CheckOutcome::Missed);
    const EndingWords words =
        c.scene == Scene::MissedCheck
            ? EndingWords{c.title, missed.reason, missed.advice, TryAgainWords}
        : c.scene == Scene::Kept
            ? EndingWords{c.title, "Touches now land where you touch.", "", nullptr}
            : EndingWords{c.title, sentence, "", nullptr};
    EXPECT_TRUE(WaitForScreen(dpy, ExpectedEnding(dpy, Whole, words),
                              std::string("zelcal-ending-") + std::to_string(int(c.scene))))
        << Said();
    // Dismissed by a touch where there is a panel, else by a key; away from
    // the place to try again.
    if (panel)
        Tap(*panel, RawX(range, 40, Whole, 1023), RawY(range, 740, Whole, 1023));
    else
        TapKey(dpy, XK_space);
    XSync(dpy, False);
    EXPECT_EQ(End().status, c.status);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Endings, ZelcalEndingShownTest, ::testing::Values(
    Shown{"no panel", Scene::NoPanel, "The touch panel was not calibrated", 1},
    Shown{"several panels", Scene::SeveralPanels, "The touch panel was not calibrated", 1},
    Shown{"no polkit agent", Scene::NoAgent, "The touch panel was not calibrated", 1},
    Shown{"a refused password", Scene::WrongPassword, "The calibration stays as it was", 1},
    Shown{"a touch that missed the check", Scene::MissedCheck, "The previous calibration is back", 1},
    Shown{"kept", Scene::Kept, "The new calibration is kept", 0}));
// clang-format on

// What pkcheck says of `action` for a shell of `user`'s own: its status,
// on standard output, then its words.
std::string PkcheckAs(const std::string &user, const std::string &action = "org.zelcal.calibrate") {
    ProgramOptions options;
    options.user = user;
    options.arguments = {"-c", "/usr/bin/pkcheck --action-id " + action +
                                   " --process $$; echo status $?"};
    RunningProgram shell = ::StartProgram("/bin/sh", options);
    WaitForEnd(shell);
    return StandardOutput(shell) + StandardError(shell);
}

// polkitd loads the project's rule, which lets an administrator at the
// machine, in a local and active session, calibrate without a password.
// Here no logind runs, and no session is local and active: polkit still
// asks the administrator, in the administrators' group, for the password,
// and the session's user too.
TEST_F(ZelcalOnXTest, PolkitLoadsTheRuleAndStillAsksOutsideAnActiveLocalSession) {
    ZelcalUsers();
    const std::string log = PolkitLog();
    EXPECT_NE(log.find("Finished loading, compiling and executing"), std::string::npos) << log;
    EXPECT_EQ(log.find("50-zelcal.rules"), std::string::npos) << log;
    for (const std::string &name : {ZelcalUsers().admin, ZelcalUsers().user})
        EXPECT_EQ(PkcheckAs(name),
                  "status 2\nAuthorization requires authentication and -u wasn't passed.\n")
            << name;
}

// A check that kept nothing offers to try again, in words without figures:
// a touch there runs the calibration once more through the same root part,
// with no second password, and this time it is kept; a touch elsewhere
// closes the ending, the previous calibration in effect.
TEST_F(ZelcalOnXTest, ATouchTriesAgainWithoutASecondPassword) {
    Ready(Panel(4095), PROFILE_12BIT);
    if (HasFatalFailure())
        return;
    Start(ZelcalUsers().adminPassword);
    CalibrateAndWaitForCheck(PROFILE_12BIT, 42);
    if (HasFatalFailure())
        return;
    TouchTheCrosses();
    const PlainWords missed = CheckEndingWords(CheckOutcome::Missed);
    const EndingWords words{"The previous calibration is back", missed.reason, missed.advice,
                            TryAgainWords};
    ASSERT_TRUE(WaitForScreen(dpy, ExpectedEnding(dpy, Whole, words), "zelcal-try-again"))
        << Said();
    EXPECT_EQ(StandardError(zelcal).rfind("zelcal: put the previous calibration back: the touch "
                                          "on the first cross landed ",
                                          0),
              0u)
        << Said();
    EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcal.pending"));
    double x, y;
    ASSERT_TRUE(TryAgainPlace(dpy, Whole, words, x, y));
    const auto [rx, ry] = RawOf(truth, x, y, Whole, panel->model.maxX, panel->model.maxY);
    Tap(*panel, rx, ry);
    CalibrateAndWaitForCheck(PROFILE_12BIT);
    if (HasFatalFailure())
        return;
    TouchTheCrosses();
    EXPECT_EQ(End().status, 0) << Said();
    EXPECT_EQ(PasswordPrompts(zelcal), 1) << Said();
    EXPECT_TRUE(Exists(SandboxPath("xorg.conf.d") + "/99-zelcal.conf"));
    EXPECT_LE(WorstLandingOnGrid(*panel, truth, Whole, "kept, tried again"), CalibratedBound);
}

// The rule lets in an administrator at the machine alone: in a session
// both local and active, of a member of the administrators' group. A rule
// of the tests' stands in for logind to make each session so.
TEST_F(ZelcalOnXTest, TheRuleLetsInOnlyAnAdministratorAtTheMachine) {
    ZelcalUsers();
    const std::string asked =
        "status 2\nAuthorization requires authentication and -u wasn't passed.\n";
    const struct {
        bool local, active, admin;
        bool granted;
    } cases[] = {
        {true, true, true, true},    {true, false, true, false}, {false, true, true, false},
        {false, false, true, false}, {true, true, false, false},
    };
    for (const auto &c : cases) {
        StandInForLogind(true, c.local, c.active);
        const std::string said = PkcheckAs(c.admin ? ZelcalUsers().admin : ZelcalUsers().user);
        EXPECT_EQ(said, c.granted ? "status 0\n" : asked)
            << (c.local ? "local" : "remote") << ", " << (c.active ? "active" : "inactive") << ", "
            << (c.admin ? "an administrator" : "a user");
        // Keeping a serial panel's calibration, whose touches only the X
        // server sees, always takes the password.
        EXPECT_EQ(PkcheckAs(c.admin ? ZelcalUsers().admin : ZelcalUsers().user,
                            "org.zelcal.calibrate-serial-panel"),
                  asked);
    }
    StandInForLogind(false);
}

// polkit reads the project's policy as written.
TEST_F(ZelcalOnXTest, PolkitReadsThePolicy) {
    ZelcalUsers();
    const std::string action = PolkitAction("org.zelcal.calibrate");
    for (const std::string &line :
         {std::string("implicit any:      auth_admin"),
          std::string("implicit inactive: auth_admin"),
          std::string("implicit active:   auth_admin_keep"),
          std::string("org.freedesktop.policykit.exec.path -> ") + ZELCAL_SANDBOX_HELPER,
          std::string("org.freedesktop.policykit.exec.argv1 -> --serve")})
        EXPECT_NE(action.find(line), std::string::npos) << line << " in:\n" << action;
    // The root part opens no display: pkexec passes it none.
    EXPECT_EQ(action.find("allow_gui"), std::string::npos) << action;
}

} // namespace
