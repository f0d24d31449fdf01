#include "KernelFixture.h"

#include "harness/FileContents.h"
#include "layout/ScreenArea.h"
#include "profile/PanelProfile.h"

#include <cstdio>

namespace {

// How far from the touched pixel the pointer may land after a calibration.
constexpr int CalibratedBound = 2;

struct KernelJob {
    const char *what;
    const PanelProfile &profile;
    TouchscreenModel panel;
    TrueRange range;     // where the panel really reads at the touch monitor's edges
    const char *oldFile; // the calibration in effect, flag 0
    bool secondMonitor;  // the touch monitor DUMMY1 below DUMMY0, not primary
    KernelDriver driver;
};

void PrintTo(const KernelJob &c, std::ostream *os) {
    *os << c.what;
}

class KernelWholeJobTest : public KernelFixture, public ::testing::WithParamInterface<KernelJob> {
  protected:
    // zelcal-apply for the touch monitor: named where it is not the primary
    // one.
    std::vector<std::string> ApplyArguments(std::vector<std::string> arguments = {}) const {
        if (GetParam().secondMonitor)
            arguments.insert(arguments.begin(), {"--output", "DUMMY1"});
        arguments.push_back(GetParam().profile.programName);
        return arguments;
    }

    void ApplyDataFile() {
        std::string err;
        ProgramEnd end = Apply(ApplyArguments(), &err);
        ASSERT_TRUE(end.exited);
        ASSERT_EQ(end.status, 0) << err;
    }
};

// The whole job as the README tells it, through a kernel touchscreen read by
// the X server's own driver: apply, calibrate, apply, and the pointer lands
// under the finger; two more recalibrations keep it there, with no drift,
// and the printed configuration holds the very matrix in effect.
TEST_P(KernelWholeJobTest, ACalibratedPanelLandsUnderTheFinger) {
    const KernelJob &c = GetParam();
    MockedTouchscreen &panel = Plug(c.panel);
    KernelServerSetup setup;
    setup.virtualSize = 2400;
    // A USB panel is added by the server itself; the older driver is given a
    // section of its own.
    setup.hotplug = c.driver == KernelDriver::Libinput;
    setup.driver = c.driver;
    UseKernelServer(setup);
    if (HasFatalFailure())
        return;
    ScreenArea area{0, 0, 1024, 768};
    if (c.secondMonitor) {
        ASSERT_TRUE(AddMonitor(*server, "DUMMY1", 1280, 1024, "--below DUMMY0"));
        area = {0, 768, 1280, 1024};
    }
    // A new calibration is kept once a finger on its check's cross confirms
    // it.
    finger = [&](double x, double y) {
        Tap(panel, RawX(c.range, x, area, panel.model.maxX),
            RawY(c.range, y, area, panel.model.maxY));
    };
    const std::string dataPath = DataPath(c.profile.programName);
    WriteConfirmedDataFile(c.profile.programName, c.oldFile);
    ApplyDataFile();
    if (HasFatalFailure())
        return;
    ASSERT_GT(WorstLanding(panel, c.range, area, "before calibrating"), CalibratedBound)
        << "the panel is not miscalibrated; choose another";

    for (int round = 0; round < 3; ++round) {
        if (round > 0) {
            // To calibrate again, the flag goes back to 0 first.
            std::string text = ReadWholeFile(dataPath);
            ASSERT_EQ(text.substr(text.size() - 2), " 1");
            WriteWholeFile(dataPath, text.substr(0, text.size() - 1) + "0");
        }
        Calibrate(c.profile, panel, c.range, area);
        if (HasFatalFailure())
            return;
        ApplyDataFile();
        if (HasFatalFailure())
            return;
        const std::string when =
            "calibration " + std::to_string(round + 1) + ", " + ReadWholeFile(dataPath);
        EXPECT_LE(WorstLanding(panel, c.range, area, when.c_str()), CalibratedBound) << when;
        EXPECT_EQ(PrintedMatrix(ApplyArguments()), MatrixOf(panel.model.name)) << when;
    }
}

TouchscreenModel Panel(const char *name, int max, bool multiTouch = false, bool usb = true,
                       const char *udevCalibration = "") {
    TouchscreenModel model;
    model.name = name;
    model.maxX = model.maxY = max;
    model.multiTouch = multiTouch;
    model.usb = usb;
    model.udevCalibration = udevCalibration;
    return model;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Stacks, KernelWholeJobTest, ::testing::Values(
    KernelJob{"zelcalpu, a 10-bit USB panel", PROFILE_10BIT, Panel("Zelcal USB Touchscreen", 1023), {60, 980, 30, 1010}, "40 990 60 980 0", false, KernelDriver::Libinput},
    KernelJob{"zelcals, a 12-bit multi-touch USB panel", PROFILE_12BIT, Panel("Zelcal USB Touchscreen", 4095, true), {200, 3900, 150, 3950}, "100 4000 300 3800 0", false, KernelDriver::Libinput},
    KernelJob{"zelcalpu on a panel that reads 0 to 4095", PROFILE_10BIT, Panel("Zelcal USB Touchscreen", 4095), {240, 3920, 120, 4040}, "40 990 60 980 0", false, KernelDriver::Libinput},
    KernelJob{"zelcalpu, the touch monitor below the primary", PROFILE_10BIT, Panel("Zelcal USB Touchscreen", 1023, true), {60, 980, 30, 1010}, "40 990 60 980 0", true, KernelDriver::Libinput},
    KernelJob{"zelcalpu, a serial panel", PROFILE_10BIT, Panel("Zelcal Serial Touchscreen", 1023, false, false), {60, 980, 30, 1010}, "40 990 60 980 0", false, KernelDriver::Libinput},
    KernelJob{"zelcalpu, libinput's own calibration from udev", PROFILE_10BIT, Panel("Zelcal USB Touchscreen", 1023, false, true, "1.05 0 -0.02 0 0.95 0.03"), {60, 980, 30, 1010}, "40 990 60 980 0", false, KernelDriver::Libinput},
    KernelJob{"zelcalpu, the older evdev driver", PROFILE_10BIT, Panel("Zelcal USB Touchscreen", 1023), {60, 980, 30, 1010}, "40 990 60 980 0", false, KernelDriver::Evdev}));
// clang-format on

} // namespace
