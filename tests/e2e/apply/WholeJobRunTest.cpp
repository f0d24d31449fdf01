#include "RealPanelFixture.h"

#include "CalibrationPicture.h"
#include "LandingSpread.h"
#include "harness/FakeInput.h"
#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"
#include "layout/ScreenArea.h"
#include "profile/PanelProfile.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

// How far from the touched pixel the pointer may land after a calibration.
constexpr int CalibratedBound = 2;

// Where the touch monitor is. On one monitor it is the whole screen; on two,
// DUMMY1 beside or below DUMMY0, the monitor of the server's own mode.
struct Layout {
    int width, height;  // the touch monitor's size
    const char *beside; // "" for one monitor, else how DUMMY1 is placed
    int otherWidth, otherHeight;
    bool touchPrimary; // else DUMMY0 stays primary and zelcal-apply is told, with --output
};

// A panel whose real relation between the touched pixel and its raw reading
// is off from the calibration in effect.
struct Job {
    const PanelProfile &profile;
    Layout layout;
    double trueRange[4]; // the panel's real raw readings at the touch monitor's edges
    const char *oldFile; // the calibration in effect, flag 0; nullptr: a fresh server, no file
    bool reset = false;  // on a fresh server, zelcal-apply --reset first
};

void PrintTo(const Job &c, std::ostream *os) {
    *os << c.profile.programName << " on " << c.layout.width << "x" << c.layout.height;
    if (*c.layout.beside)
        *os << " " << c.layout.beside << " " << c.layout.otherWidth << "x" << c.layout.otherHeight
            << (c.layout.touchPrimary ? ", primary" : ", not primary");
    if (!c.oldFile)
        *os << (c.reset ? ", after zelcal-apply --reset" : ", a fresh server");
}

class WholeJobTest : public RealPanelFixture, public ::testing::WithParamInterface<Job> {
  protected:
    void SetUp() override {
        RealPanelFixture::SetUp();
        if (IsSkipped())
            return;
        const Job &c = GetParam();
        const PanelModel panel{"Zelcal test panel", int(c.profile.PanelXmax),
                               int(c.profile.PanelYmax), ""};
        // A new calibration is kept once a finger on its check's cross
        // confirms it.
        finger = [this](double x, double y) { TapPanel(server->panels[0], RawX(x), RawY(y)); };
        if (!c.oldFile) {
            UseOwnServer(c.layout.width, c.layout.height, {panel});
            area = {0, 0, W, H};
            return;
        }
        if (!TwoMonitors()) {
            UseServer(c.layout.width, c.layout.height, {panel});
            area = {0, 0, W, H};
            return;
        }
        UseOwnServer(c.layout.otherWidth, c.layout.otherHeight, {panel}, 2400);
        ASSERT_TRUE(
            AddMonitor(*server, "DUMMY1", c.layout.width, c.layout.height, c.layout.beside));
        if (c.layout.touchPrimary) {
            ASSERT_TRUE(MakePrimary(*server, "DUMMY1"));
        }
        bool right = std::string(c.layout.beside).find("right") != std::string::npos;
        area = {right ? c.layout.otherWidth : 0, right ? 0 : c.layout.otherHeight, c.layout.width,
                c.layout.height};
    }

    bool TwoMonitors() const { return *GetParam().layout.beside != '\0'; }

    // zelcal-apply for the touch monitor: told which it is when it is not
    // the primary one.
    std::vector<std::string> ApplyArguments(std::vector<std::string> arguments) const {
        if (TwoMonitors() && !GetParam().layout.touchPrimary)
            arguments.insert(arguments.begin(), {"--output", "DUMMY1"});
        arguments.push_back(GetParam().profile.programName);
        return arguments;
    }

    // The panel's raw reading at a position on the screen.
    int RawX(double x) const {
        const Job &c = GetParam();
        return RawAt(x - area.x, c.trueRange[0], c.trueRange[1], area.width);
    }
    int RawY(double y) const {
        const Job &c = GetParam();
        return RawAt(y - area.y, c.trueRange[2], c.trueRange[3], area.height);
    }

    // The user runs the calibration program and touches each cross where it
    // really is on the touch monitor; on the first run, first a touch on the
    // other monitor, where a run over the whole screen would take it.
    void Calibrate(bool strayTouchFirst) {
        const Job &c = GetParam();
        const PanelProfile &profile = c.profile;
        // As the README says: nothing more than zelcal-apply --output before,
        // which the program follows to the touch monitor.
        StartProgram(profile.programName);
        for (int point = 0; point < 2; ++point) {
            const ScreenImage expected = ExpectedCalibrationScreen(dpy, profile, area, point);
            ASSERT_TRUE(WaitForScreen(dpy, expected,
                                      std::string(profile.programName) + "-real-point" +
                                          std::to_string(point)));
            if (point == 0 && strayTouchFirst && TwoMonitors()) {
                Touch(dpy, 100, 100);
                XSync(dpy, False);
                // Had it been taken, the second cross would show now.
                SpoilAndExpose(dpy, FindCalibrationWindow(dpy));
                ASSERT_TRUE(WaitForScreen(dpy, expected,
                                          std::string(profile.programName) + "-after-stray-touch"));
            }
            double x = area.x + area.width * profile.u[point] / profile.PanelXmax;
            double y = area.y + area.height * profile.v[point] / profile.PanelYmax;
            TapPanel(server->panels[0], RawX(x), RawY(y));
        }
        auto end = WaitForEnd(run);
        ASSERT_TRUE(end && end->exited);
        ASSERT_EQ(end->status, 0) << StandardError(run);
        // Touches from now on must reach the root window, not the program's.
        ASSERT_TRUE(WaitFor([&] { return FindCalibrationWindow(dpy) == None; }));
    }

    // Touches pixels across the touch monitor, each at its centre; returns the
    // largest distance, in whole pixels, between a touched pixel and the
    // pixel the pointer lands on. Says how far off the landing was to a
    // fraction of a pixel, too.
    int WorstLanding() {
        const LandingSpread spread =
            SpreadOfLandings(area, {0.02, 0.25, 0.5, 0.75, 0.98}, {0.02, 0.5, 0.98},
                             [&](double x, double y) { return TouchRaw(RawX(x), RawY(y)); });
        if (!spread.allLanded) {
            ADD_FAILURE() << "a touch made no press";
            return area.width;
        }
        std::printf("  worst landing %.3f px from the touched point\n", spread.worstExact);
        return spread.worstPixels;
    }

    void ApplyDataFile() {
        std::string err;
        ProgramEnd end = Apply(ApplyArguments({}), &err);
        ASSERT_TRUE(end.exited);
        ASSERT_EQ(end.status, 0) << err;
    }

    // The one option the configuration holds, as the server will read it.
    ScreenArea area{};
};

// Calibrate, apply, and the pointer lands under the finger on the touch
// monitor; more recalibrations in a row keep it there, with no drift; the
// printed configuration holds the very matrix in effect.
TEST_P(WholeJobTest, ACalibratedPanelLandsUnderTheFingerAndStaysThere) {
    const Job &c = GetParam();
    if (HasFatalFailure())
        return;
    const std::string dataPath = DataPath(c.profile.programName);
    WriteConfirmedDataFile(c.profile.programName, c.oldFile);
    ApplyDataFile();
    int before = WorstLanding();
    std::printf("before calibration: %d px off at worst\n", before);
    ASSERT_GT(before, CalibratedBound) << "the panel is not miscalibrated; choose another";

    const int rounds = TwoMonitors() ? 4 : 6;
    for (int round = 0; round < rounds; ++round) {
        if (round > 0) {
            // To calibrate again, the flag goes back to 0 first.
            std::string text = ReadWholeFile(dataPath);
            ASSERT_EQ(text.substr(text.size() - 2), " 1");
            WriteWholeFile(dataPath, text.substr(0, text.size() - 1) + "0");
        }
        Calibrate(round == 0);
        if (HasFatalFailure())
            return;
        ApplyDataFile();
        int worst = WorstLanding();
        std::printf("calibration %d: %s, %d px off at worst\n", round + 1,
                    ReadWholeFile(dataPath).c_str(), worst);
        EXPECT_LE(worst, CalibratedBound) << "calibration " << round + 1;
        EXPECT_EQ(PrintedMatrix(ApplyArguments({})), MatrixOf("Zelcal test panel"))
            << "calibration " << round + 1;
    }
    // Later, zelcal-apply as the walk-through's first step has it, with no
    // --output: the panel stays on its monitor.
    const std::vector<float> calibrated = MatrixOf("Zelcal test panel");
    std::string err;
    ASSERT_EQ(Apply({c.profile.programName}, &err).status, 0) << err;
    EXPECT_EQ(MatrixOf("Zelcal test panel"), calibrated);
    EXPECT_LE(WorstLanding(), CalibratedBound) << "after a plain zelcal-apply";
}

// With a watcher running, a recalibration is never applied before its
// check keeps it: the watcher says so and keeps the calibration confirmed
// in effect, waits while the check runs, and applies the new one once kept.
TEST_P(WholeJobTest, AWatcherAppliesARecalibrationOnlyOnceKept) {
    const Job &c = GetParam();
    if (HasFatalFailure())
        return;
    WriteConfirmedDataFile(c.profile.programName, c.oldFile);
    StartWatcher(ApplyArguments({"--watch"}));
    ASSERT_TRUE(WaitFor(
        [&] { return MatrixOf("Zelcal test panel") == PrintedMatrix(ApplyArguments({})); }));
    ASSERT_GT(WorstLanding(), CalibratedBound) << "the panel is not miscalibrated; choose another";
    const std::vector<float> old = MatrixOf("Zelcal test panel");

    Calibrate(false);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] {
        return StandardError(watcher).find(" holds a calibration no touch has confirmed yet: the "
                                           "confirmed one stays in effect") != std::string::npos;
    })) << StandardError(watcher);
    EXPECT_EQ(MatrixOf("Zelcal test panel"), old);

    ApplyDataFile();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(MatrixOf("Zelcal test panel"), PrintedMatrix(ApplyArguments({})));
    int worst = WorstLanding();
    std::printf("with the watcher, after a calibration kept: %s, %d px off at worst\n",
                ReadWholeFile(DataPath(c.profile.programName)).c_str(), worst);
    EXPECT_LE(worst, CalibratedBound);
    // The panel coming again later: the watcher applies the one kept.
    const std::vector<float> kept = MatrixOf("Zelcal test panel");
    SetMatrix("Zelcal test panel", old);
    const int id = DeviceId("Zelcal test panel");
    FloatDevice(id);
    AttachDevice(id);
    EXPECT_TRUE(WaitFor([&] { return MatrixOf("Zelcal test panel") == kept; }))
        << StandardOutput(watcher);
}

using FreshServerTest = WholeJobTest;

// On a fresh server with no data file, the driver spreads the panel's raw
// range over the screen: within a pixel of what the programs assume, and so
// they calibrate from it, as they do after zelcal-apply --reset.
TEST_P(FreshServerTest, TheDriversOwnMappingCalibratesWithinAPixel) {
    const Job &c = GetParam();
    if (HasFatalFailure())
        return;
    if (c.reset) {
        std::string err;
        ASSERT_EQ(Apply({"--reset"}, &err).status, 0) << err;
    }
    Calibrate(false);
    if (HasFatalFailure())
        return;
    ApplyDataFile();
    int worst = WorstLanding();
    std::printf("from %s: %s, %d px off at worst\n", c.reset ? "--reset" : "a fresh server",
                ReadWholeFile(DataPath(c.profile.programName)).c_str(), worst);
    EXPECT_LE(worst, CalibratedBound);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DriversOwn, FreshServerTest, ::testing::Values(
    Job{PROFILE_10BIT, {1024, 768, "", 0, 0, true}, {60, 980, 30, 1010}, nullptr},
    Job{PROFILE_12BIT, {1024, 768, "", 0, 0, true}, {200, 3900, 150, 3950}, nullptr},
    Job{PROFILE_10BIT, {800, 600, "", 0, 0, true}, {60, 980, 30, 1010}, nullptr},
    Job{PROFILE_12BIT, {800, 600, "", 0, 0, true}, {200, 3900, 150, 3950}, nullptr},
    Job{PROFILE_10BIT, {1024, 768, "", 0, 0, true}, {60, 980, 30, 1010}, nullptr, true},
    Job{PROFILE_12BIT, {800, 600, "", 0, 0, true}, {200, 3900, 150, 3950}, nullptr, true}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Panels, WholeJobTest, ::testing::Values(
    Job{PROFILE_10BIT, {1024, 768, "", 0, 0, true}, {60, 980, 30, 1010}, "40 990 60 980 0"},
    Job{PROFILE_12BIT, {1280, 1024, "", 0, 0, true}, {200, 3900, 150, 3950}, "100 4000 300 3800 0"},
    // The touch monitor right of the other, smaller, made primary.
    Job{PROFILE_10BIT, {800, 600, "--right-of DUMMY0", 1024, 768, true}, {60, 980, 30, 1010}, "40 990 60 980 0"},
    // Below the other, larger, and not primary: named with --output.
    Job{PROFILE_12BIT, {1280, 1024, "--below DUMMY0", 1024, 768, false}, {200, 3900, 150, 3950}, "100 4000 300 3800 0"}));
// clang-format on

} // namespace
