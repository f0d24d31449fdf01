// Before any X header, through the fixture: Xlib's macros would break it.
#include "ZelcalOnX.h"

#include <string>
#include <vector>

namespace {

struct LibinputOwn {
    const char *what;
    std::vector<std::string> asked; // zelcal's arguments
    const char *udevCalibration;    // LIBINPUT_CALIBRATION_MATRIX, as udev gives it
};

void PrintTo(const LibinputOwn &c, std::ostream *os) {
    *os << c.what;
}

class KeptAcrossRestartTest : public ZelcalOnX,
                              public ::testing::WithParamInterface<LibinputOwn> {};

// A panel that libinput calibrates itself, from udev: the configuration
// zelcal keeps undoes libinput's matrix as the matrix zelcal set does, so
// that the pointer lands where the finger is both after the check and once
// the X server has started again and read it.
TEST_P(KeptAcrossRestartTest, TheKeptConfigurationUndoesLibinputsOwnMatrix) {
    const LibinputOwn &c = GetParam();
    TouchscreenModel model = Panel(4095);
    model.udevCalibration = c.udevCalibration;
    Ready(model, PROFILE_12BIT);
    if (HasFatalFailure())
        return;
    Start(ZelcalUsers().adminPassword, c.asked);
    CalibrateAndWaitForCheck(*kind);
    if (HasFatalFailure())
        return;
    TouchTheCrosses();
    ASSERT_EQ(End().status, 0) << Said();
    const std::string conf = SandboxPath("xorg.conf.d") + "/99-" + kind->programName + ".conf";
    ASSERT_TRUE(Exists(conf)) << Said();
    EXPECT_LE(WorstLandingOnGrid(*panel, truth, Whole, "kept"), CalibratedBound);
    RestartWithKeptConfiguration();
    if (HasFatalFailure())
        return;
    EXPECT_LE(WorstLandingOnGrid(*panel, truth, Whole, "after a restart"), CalibratedBound)
        << ReadWholeFile(conf);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Calibrations, KeptAcrossRestartTest, ::testing::Values(
    LibinputOwn{"the whole map, libinput's matrix scaled and shifted", {},
                "1.05 0 -0.02 0 0.95 0.03"},
    LibinputOwn{"the whole map, libinput's matrix swapping the axes", {}, "0 1 0 1 0 0"},
    LibinputOwn{"zelcalpu's crosses, libinput's matrix scaled and shifted",
                {"--program", "zelcalpu"}, "1.05 0 -0.02 0 0.95 0.03"}));
// clang-format on

} // namespace
