#include "SwayFixture.h"

#include "harness/FileContents.h"
#include "harness/UdevRuleEngine.h"
#include "harness/WaitFor.h"

#include <cstdio>
#include <dirent.h>

namespace {

constexpr int CalibratedBound = 2;
// A worn panel's real readings at the output's edges, of 0 to 4095.
const TrueRange Worn{240, 3920, 120, 4040};
// A panel that reads true.
const TrueRange Exact{0, 4096, 0, 4096};
const char *const OldCalibration = "40 990 60 980 0";

std::vector<std::string> Files(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *folder = opendir(dir.c_str())) {
        while (const dirent *entry = readdir(folder))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(folder);
    }
    return names;
}

struct SwayJob {
    const SwayTransform &transform;
    bool second; // the panel mapped onto the second of two outputs
    int rounds;  // calibrations in a row
};

void PrintTo(const SwayJob &c, std::ostream *os) {
    *os << c.transform.name << (c.second ? ", the second of two outputs" : "")
        << (c.rounds > 1 ? ", calibrated again and again" : "");
}

class SwayWholeJobTest : public SwayFixture, public ::testing::WithParamInterface<SwayJob> {};

// The whole job on Wayland, as the README tells it: zelcal-apply --udev,
// a calibration on Xwayland, zelcal-apply --udev again; the rule reaches
// libinput as udev and a replug give it, and the touches land under the
// finger on the output the panel is mapped onto, turned as it is.
TEST_P(SwayWholeJobTest, ACalibrationOnXwaylandLandsUnderTheFinger) {
    const SwayJob &c = GetParam();
    UseSway(c.second ? std::vector<SwayOutput>{{1024, 768}, {800, 600}}
                     : std::vector<SwayOutput>{{1024, 768}});
    if (HasFatalFailure())
        return;
    const int output = c.second ? 2 : 1;
    MapPanel(output, c.transform);
    if (HasFatalFailure())
        return;
    std::string xwaylandName;
    const ScreenArea area = OutputArea(output, &xwaylandName);
    ASSERT_GT(area.width, 0);
    // The model of the turn, checked first: a panel that reads true lands
    // under the finger with no matrix at all.
    ASSERT_LE(WorstLanding(area, c.transform, Exact, "a true panel, no rule"), CalibratedBound)
        << "the tests' model of sway's turn is wrong for " << c.transform.name;

    const std::string data = DataPath("zelcalpu");
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    // A new calibration is kept once a finger on its check's cross confirms
    // it.
    finger = [&](double x, double y) {
        int rx, ry;
        RawFor(x, y, area, c.transform, Worn, rx, ry);
        FingerDown(*panel, rx, ry);
        FingerUp(*panel);
    };
    // Where several outputs could be meant, the one the panel is on, named
    // once and recorded.
    std::vector<std::string> chosen;
    if (c.second)
        chosen = {"--output", xwaylandName};
    ApplyRule("zelcalpu", chosen);
    if (HasFatalFailure())
        return;
    // Away from the edges, where the old calibration still lands on the
    // output.
    ASSERT_GT(WorstLanding(area, c.transform, Worn, "before calibrating", 0.2), CalibratedBound)
        << "the panel is not miscalibrated; choose another";

    for (int round = 0; round < c.rounds; ++round) {
        if (round > 0) {
            std::string text = ReadWholeFile(data);
            WriteWholeFile(data, text.substr(0, text.size() - 1) + "0");
        }
        CalibrateOnXwayland(PROFILE_10BIT, area, c.transform, Worn);
        if (HasFatalFailure())
            return;
        ApplyRule("zelcalpu", chosen);
        if (HasFatalFailure())
            return;
        const std::string when =
            "calibration " + std::to_string(round + 1) + ", " + ReadWholeFile(data);
        EXPECT_LE(WorstLanding(area, c.transform, Worn, when.c_str()), CalibratedBound) << when;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Transforms, SwayWholeJobTest, ::testing::Values(
    SwayJob{Transforms[0], false, 3},
    SwayJob{Transforms[1], false, 1},
    SwayJob{Transforms[2], false, 1},
    SwayJob{Transforms[3], false, 1},
    SwayJob{Transforms[4], false, 1},
    SwayJob{Transforms[5], false, 1},
    SwayJob{Transforms[6], false, 1},
    SwayJob{Transforms[7], false, 1},
    SwayJob{Transforms[0], true, 1}));
// clang-format on

using SwayRunTest = SwayFixture;

// The rule holds the calibration for good: after a replug, and after the
// compositor starts again, the touches still land under the finger.
TEST_F(SwayRunTest, TheRuleHoldsAfterAReplugAndARestart) {
    UseSway({{1024, 768}});
    if (HasFatalFailure())
        return;
    MapPanel(1, Normal);
    const ScreenArea area = OutputArea(1);
    finger = [&](double x, double y) {
        int rx, ry;
        RawFor(x, y, area, Normal, Worn, rx, ry);
        FingerDown(*panel, rx, ry);
        FingerUp(*panel);
    };
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    ApplyRule("zelcalpu");
    CalibrateOnXwayland(PROFILE_10BIT, area, Normal, Worn);
    if (HasFatalFailure())
        return;
    ApplyRule("zelcalpu");
    if (HasFatalFailure())
        return;
    ASSERT_LE(WorstLanding(area, Normal, Worn, "calibrated"), CalibratedBound);
    const std::vector<double> matrix = SwayTouchMatrix(sway);
    Replug();
    EXPECT_EQ(SwayTouchMatrix(sway), matrix);
    EXPECT_LE(WorstLanding(area, Normal, Worn, "after a replug"), CalibratedBound);
    RestartSway();
    if (HasFatalFailure())
        return;
    MapPanel(1, Normal);
    EXPECT_EQ(SwayTouchMatrix(sway), matrix);
    EXPECT_LE(WorstLanding(area, Normal, Worn, "after sway started again"), CalibratedBound);
}

// One data file for both stacks of a machine that offers both: on X the
// rule --udev wrote for Wayland is libinput's own calibration, applied
// before the server's matrix, and counts once, not twice; three
// recalibrations on X keep the touches under the finger, with no drift; and
// the data file they leave calibrates the panel under sway as well.
TEST_F(SwayRunTest, TheRuleInPlaceCountsOnceOnXAndTheFileHoldsUnderSway) {
    panel = &Plug(panelModel);
    KernelServerSetup setup;
    setup.hotplug = true;
    UseKernelServer(setup);
    if (HasFatalFailure())
        return;
    const ScreenArea whole{0, 0, 1024, 768};
    const std::string data = DataPath("zelcalpu");
    auto applyOnX = [&](const std::vector<std::string> &arguments) {
        std::string err;
        ProgramEnd end = Apply(arguments, &err);
        ASSERT_TRUE(end.exited);
        ASSERT_EQ(end.status, 0) << err;
    };
    // A new calibration is kept once a finger on its check's cross confirms
    // it.
    finger = [&](double x, double y) {
        Tap(*panel, RawX(Worn, x, whole, panel->model.maxX),
            RawY(Worn, y, whole, panel->model.maxY));
    };
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    applyOnX({"zelcalpu"});
    Calibrate(PROFILE_10BIT, *panel, Worn, whole);
    if (HasFatalFailure())
        return;
    applyOnX({"zelcalpu"});
    // The rule for this confirmed data file, as Wayland's walk-through
    // leaves it, in force for the panel when it is next added.
    applyOnX({"--udev", "zelcalpu"});
    if (HasFatalFailure())
        return;
    TouchscreenModel ruled = panel->model;
    ruled.udevCalibration = PropertyAfterRules(*panel, RulesDir(), "LIBINPUT_CALIBRATION_MATRIX");
    ASSERT_FALSE(ruled.udevCalibration.empty());
    Unplug(*panel);
    ASSERT_TRUE(WaitForNoDevice(ruled.name));
    panel = &Plug(ruled);
    ASSERT_GE(WaitForDevice(ruled.name), 0);
    applyOnX({"zelcalpu"});
    if (HasFatalFailure())
        return;
    EXPECT_LE(KernelFixture::WorstLanding(*panel, Worn, whole, "on X, the rule in place"),
              CalibratedBound);
    for (int round = 0; round < 3; ++round) {
        const std::string text = ReadWholeFile(data);
        WriteWholeFile(data, text.substr(0, text.size() - 1) + "0");
        Calibrate(PROFILE_10BIT, *panel, Worn, whole);
        if (HasFatalFailure())
            return;
        applyOnX({"zelcalpu"});
        if (HasFatalFailure())
            return;
        const std::string when = "on X, calibration " + std::to_string(round + 1) + ", " +
                                 ReadWholeFile(data) + ", the rule in place";
        EXPECT_LE(KernelFixture::WorstLanding(*panel, Worn, whole, when.c_str()), CalibratedBound);
    }

    StopServer();
    UseSway({{1024, 768}});
    if (HasFatalFailure())
        return;
    MapPanel(1, Normal);
    const ScreenArea area = OutputArea(1);
    ApplyRule("zelcalpu");
    if (HasFatalFailure())
        return;
    EXPECT_LE(WorstLanding(area, Normal, Worn, "the same data file under sway"), CalibratedBound);
}

// The rule is written for the panel alone, into one file per program made
// anew on every run; --print-config prints it and writes nothing; with no
// data file, it gives the mapping the calibration assumes.
TEST_F(SwayRunTest, OneRuleForThePanelAlone) {
    UseSway({{1024, 768}});
    if (HasFatalFailure())
        return;
    ApplyRun printed = ApplyOnXwayland({"--udev", "--print-config", "zelcalpu"});
    ASSERT_TRUE(printed.end && printed.end->exited);
    ASSERT_EQ(printed.end->status, 0) << printed.err;
    EXPECT_TRUE(Files(RulesDir()).empty());
    // No data file: r arrives at r * W / 1023, over the panel's normalised
    // range of 1024 units.
    EXPECT_NE(
        printed.out.find("ATTRS{name}==\"Zelcal USB Touchscreen\", ATTRS{id/vendor}==\"0eef\", "
                         "ATTRS{id/product}==\"0001\", ATTRS{uniq}==\"ZC0001\", "
                         "ENV{LIBINPUT_CALIBRATION_MATRIX}=\"1.00097752 0 0 0 1.00097752 0\"\n"),
        std::string::npos)
        << printed.out;

    for (int run = 0; run < 2; ++run) {
        ApplyRun applied = ApplyOnXwayland({"--udev", "zelcalpu"});
        ASSERT_TRUE(applied.end && applied.end->exited);
        EXPECT_EQ(applied.end->status, 0) << applied.err;
        EXPECT_EQ(applied.out, "zelcal-apply: wrote " + RulesDir() +
                                   "/99-zelcalpu.rules for 'Zelcal USB Touchscreen' "
                                   "(/dev/input/event" +
                                   std::to_string(panel->number) +
                                   "); it takes effect when the panel is next added: at the next "
                                   "plug or boot\n");
    }
    EXPECT_EQ(Files(RulesDir()), std::vector<std::string>{"99-zelcalpu.rules"});
    EXPECT_EQ(ReadWholeFile(RulesDir() + "/99-zelcalpu.rules"), printed.out);
    EXPECT_EQ(PropertyAfterRules(*panel, RulesDir(), "LIBINPUT_CALIBRATION_MATRIX"),
              "1.00097752 0 0 0 1.00097752 0");
    // Another touchscreen, of another name, is not the rule's.
    TouchscreenModel other = panelModel;
    other.name = "Zelcal Other Touchscreen";
    other.serial = "ZC0002";
    MockedTouchscreen &second = Plug(other);
    EXPECT_EQ(PropertyAfterRules(second, RulesDir(), "LIBINPUT_CALIBRATION_MATRIX"), "");
    // With two, none is guessed.
    ApplyRun several = ApplyOnXwayland({"--udev", "zelcalpu"});
    ASSERT_TRUE(several.end && several.end->exited);
    EXPECT_EQ(several.end->status, 1);
    EXPECT_EQ(several.err.rfind("zelcal-apply: several devices could be meant, choose one with "
                                "--device and its node: 'Zelcal USB Touchscreen' (/dev/input/event",
                                0),
              0u)
        << several.err;
    ApplyRun named = ApplyOnXwayland({"--udev", "--device", other.name, "zelcalpu"});
    EXPECT_EQ(named.end->status, 0) << named.err;
    EXPECT_EQ(PropertyAfterRules(second, RulesDir(), "LIBINPUT_CALIBRATION_MATRIX"),
              "1.00097752 0 0 0 1.00097752 0");
    EXPECT_EQ(PropertyAfterRules(*panel, RulesDir(), "LIBINPUT_CALIBRATION_MATRIX"), "");
}

// A watcher started before the panel is plugged in, as an autostart entry
// starts it, knows Xwayland by the server, not by a device it has not yet:
// it ends at once, and sets nothing on the stand-in the panel brings.
TEST_F(SwayRunTest, AWatcherBeforeThePanelKnowsXwayland) {
    UseSway({{1024, 768}}, false);
    if (HasFatalFailure())
        return;
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    ApplyRun run = ApplyOnXwayland({"--watch", "zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 1);
    EXPECT_EQ(run.err, "zelcal-apply: this X server is Xwayland: the Wayland compositor owns the "
                       "panel, and a matrix set here would calibrate nothing; calibrate it with: "
                       "zelcal-apply --udev zelcalpu\n");
}

// Xwayland with no output yet tells itself by nothing; it is asked again at
// every application: once the compositor has an output and the panel comes,
// a watcher ends rather than set a matrix on Xwayland's stand-in.
TEST_F(SwayRunTest, AWatcherAsksAgainWhenThePanelComes) {
    UseSway({}, false);
    if (HasFatalFailure())
        return;
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    ProgramOptions options;
    options.display = sway.display;
    options.arguments = {"--watch", "zelcalpu"};
    watcher = ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
    ASSERT_TRUE(WaitFor([&] { return !StandardError(watcher).empty(); }));
    EXPECT_TRUE(StillRunning(watcher)) << StandardError(watcher);
    Sway({"create_output"});
    panel = &Plug(panelModel);
    ASSERT_TRUE(WaitForSwayTouch(sway));
    auto end = WaitForEnd(watcher);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 1);
    const std::string said = StandardError(watcher);
    EXPECT_EQ(said.substr(said.find('\n') + 1),
              "zelcal-apply: this X server is Xwayland: the Wayland compositor owns the panel, "
              "and a matrix set here would calibrate nothing; calibrate it with: zelcal-apply "
              "--udev zelcalpu\n")
        << said;
}

// Where two outputs could be meant, both programs name the command that
// chooses one there: zelcal-apply --udev --output, which Xwayland takes.
TEST_F(SwayRunTest, OnTwoOutputsTheCommandThatChoosesIsOneXwaylandTakes) {
    UseSway({{1024, 768}, {800, 600}});
    if (HasFatalFailure())
        return;
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    std::string first, second;
    OutputArea(1, &first);
    OutputArea(2, &second);
    const std::string refusal =
        "several monitors could be the calibration area, and none is chosen: " + first +
        " 1024x768+0+0, " + second +
        " 800x600+1024+0; choose one with zelcal-apply --udev --output NAME zelcalpu (which also "
        "maps the panel there)\n";
    ApplyRun run = ApplyOnXwayland({"--udev", "zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 1);
    EXPECT_EQ(run.err, "zelcal-apply: " + refusal);
    ProgramOptions options;
    options.display = sway.display;
    RunningProgram program = ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcalpu", options);
    auto end = WaitForEnd(program);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(StandardError(program), "zelcalpu: " + refusal);
    // And that command works there: the rule says where the output lies.
    run = ApplyOnXwayland({"--udev", "--output", second, "zelcalpu"});
    EXPECT_EQ(run.end->status, 0) << run.err;
    EXPECT_NE(ReadWholeFile(RulesDir() + "/99-zelcalpu.rules")
                  .find("# the compositor's output at 1024,0, 800x600 in its layout"),
              std::string::npos);
}

// On Xwayland the devices are the compositor's stand-ins: a matrix set on
// them calibrates nothing. zelcal-apply says so, and how to calibrate
// there, once or as a watcher.
TEST_F(SwayRunTest, OnXwaylandAMatrixIsRefused) {
    UseSway({{1024, 768}});
    if (HasFatalFailure())
        return;
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    const std::string refusal =
        "zelcal-apply: this X server is Xwayland: the Wayland compositor owns the panel, and a "
        "matrix set here would calibrate nothing; calibrate it with: zelcal-apply --udev "
        "zelcalpu\n";
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{"zelcalpu"},
                                                      {"--watch", "zelcalpu"},
                                                      {"--print-config", "zelcalpu"}}) {
        ApplyRun run = ApplyOnXwayland(arguments);
        ASSERT_TRUE(run.end && run.end->exited) << arguments[0];
        EXPECT_EQ(run.end->status, 1) << arguments[0];
        EXPECT_EQ(run.err, refusal) << arguments[0];
    }
}

} // namespace
