#include "RealPanelFixture.h"

#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"
#include "profile/PanelProfile.h"
#include "screen/CrossGeometry.h"

#include <cmath>
#include <cstdio>

namespace {

// How far from the touched pixel the pointer may land after a calibration.
constexpr int CalibratedBound = 2;

// A panel whose real relation between the touched pixel and its raw reading
// is off from the calibration in effect.
struct Job {
    const PanelProfile &profile;
    int W, H;
    double trueRange[4]; // the panel's real raw readings at the four screen edges
    const char *oldFile; // the calibration in effect, flag 0
};

void PrintTo(const Job &c, std::ostream *os) {
    *os << c.profile.programName << " on " << c.W << "x" << c.H;
}

class WholeJobTest : public RealPanelFixture, public ::testing::WithParamInterface<Job> {
  protected:
    PanelSpec Panel() const {
        const Job &c = GetParam();
        return {"Zelcal test panel", int(c.profile.PanelXmax), int(c.profile.PanelYmax), ""};
    }

    int RawX(double x) const {
        const Job &c = GetParam();
        return RawAt(x, c.trueRange[0], c.trueRange[1], W);
    }
    int RawY(double y) const {
        const Job &c = GetParam();
        return RawAt(y, c.trueRange[2], c.trueRange[3], H);
    }

    // The user runs the calibration program and touches each cross where it
    // really is on the screen.
    void Calibrate() {
        const PanelProfile &profile = GetParam().profile;
        StartProgram(profile.programName);
        for (int point = 0; point < 2; ++point) {
            CrossArms arms = CrossArmsFor(profile, W, H, point);
            ExpectedCross cross{arms.horizontalX1, arms.horizontalX2, arms.horizontalY,
                                arms.verticalX,    arms.verticalY1,   arms.verticalY2};
            ASSERT_TRUE(WaitForScreen(
                dpy, ExpectedScreen(dpy, "Please touch the cross !", "-*-*-*-R-*-*-14-*", cross),
                std::string(profile.programName) + "-real-point" + std::to_string(point)));
            double x = W * profile.u[point] / profile.PanelXmax;
            double y = H * profile.v[point] / profile.PanelYmax;
            TapPanel(server->panels[0], RawX(x), RawY(y));
        }
        auto end = WaitForEnd(run);
        ASSERT_TRUE(end && end->exited);
        ASSERT_EQ(end->status, 0) << StandardError(run);
        // Touches from now on must reach the root window, not the program's.
        ASSERT_TRUE(WaitFor([&] { return FindCalibrationWindow(dpy) == None; }));
    }

    // Touches pixels across the screen, each at its centre; returns the
    // largest distance, in whole pixels, between a touched pixel and the
    // pixel the pointer lands on. Says how far off the landing was to a
    // fraction of a pixel, too.
    int WorstLanding() {
        int worst = 0;
        double exact = 0;
        for (double fx : {0.02, 0.25, 0.5, 0.75, 0.98}) {
            for (double fy : {0.02, 0.5, 0.98}) {
                int px = static_cast<int>(fx * W), py = static_cast<int>(fy * H);
                auto landed = TouchRaw(RawX(px + 0.5), RawY(py + 0.5));
                EXPECT_TRUE(landed) << "no press at " << px << ", " << py;
                if (!landed)
                    return W;
                exact = std::max(
                    {exact, std::fabs(landed->x - (px + 0.5)), std::fabs(landed->y - (py + 0.5))});
                int dx = std::abs(static_cast<int>(std::floor(landed->x)) - px);
                int dy = std::abs(static_cast<int>(std::floor(landed->y)) - py);
                worst = std::max({worst, dx, dy});
            }
        }
        std::printf("  worst landing %.3f px from the touched point\n", exact);
        return worst;
    }

    void ApplyDataFile() {
        std::string err;
        ProgramEnd end = Apply({GetParam().profile.programName}, &err);
        ASSERT_TRUE(end.exited);
        ASSERT_EQ(end.status, 0) << err;
    }
};

// Calibrate, apply, and the pointer lands under the finger; five more
// recalibrations in a row keep it there, with no drift.
TEST_P(WholeJobTest, ACalibratedPanelLandsUnderTheFingerAndStaysThere) {
    const Job &c = GetParam();
    UseServer(c.W, c.H, {Panel()});
    const std::string dataPath = DataPath(c.profile.programName);
    WriteWholeFile(dataPath, c.oldFile);
    ApplyDataFile();
    int before = WorstLanding();
    std::printf("before calibration: %d px off at worst\n", before);
    ASSERT_GT(before, CalibratedBound) << "the panel is not miscalibrated; choose another";

    for (int round = 0; round < 6; ++round) {
        if (round > 0) {
            // To calibrate again, the flag goes back to 0 first.
            std::string text = ReadWholeFile(dataPath);
            ASSERT_EQ(text.substr(text.size() - 2), " 1");
            WriteWholeFile(dataPath, text.substr(0, text.size() - 1) + "0");
        }
        Calibrate();
        if (HasFatalFailure())
            return;
        ApplyDataFile();
        int worst = WorstLanding();
        std::printf("calibration %d: %s, %d px off at worst\n", round + 1,
                    ReadWholeFile(dataPath).c_str(), worst);
        EXPECT_LE(worst, CalibratedBound) << "calibration " << round + 1;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Panels, WholeJobTest, ::testing::Values(
    Job{PROFILE_10BIT, 1024, 768, {60, 980, 30, 1010}, "40 990 60 980 0"},
    Job{PROFILE_12BIT, 1280, 1024, {200, 3900, 150, 3950}, "100 4000 300 3800 0"}));
// clang-format on

} // namespace
