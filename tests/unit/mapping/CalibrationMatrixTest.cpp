#include "mapping/CalibrationMatrix.h"

#include <X11/extensions/randr.h>

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Where the server puts raw reading r of an axis reporting 0 to max on a
// screen `size` pixels wide under row `row` of the matrix: it normalises over
// max + 1 units, applies the matrix, and scales to the screen.
double Landing(const TransformationMatrix &matrix, int row, double r, double max, int size) {
    double n = r / (max + 1);
    return (matrix.m[3 * row + row] * n + matrix.m[3 * row + 2]) * size;
}

struct Case {
    const char *what;
    const PanelProfile &profile;
    bool hasRange;
    CalibrationRange range;
};

// Every raw reading lands where the data file's mapping puts it:
// (r - min) * W / (max - min), or r * W / PanelXmax with no file.
TEST(CalibrationMatrixTest, RawReadingsLandWhereTheCalibrationMapsThem) {
    // clang-format off
    const Case cases[] = {
        {"typical", PROFILE_10BIT, true, {40, 990, 60, 980}},
        {"inverted x", PROFILE_10BIT, true, {990, 40, 60, 980}},
        {"inverted y", PROFILE_12BIT, true, {300, 3800, 4000, 100}},
        {"beyond the panel", PROFILE_12BIT, true, {-50, 4200, 0, 4095}},
        {"no file, 10-bit", PROFILE_10BIT, false, {0, 1023, 0, 1023}},
        {"no file, 12-bit", PROFILE_12BIT, false, {0, 4095, 0, 4095}},
        // Negating INT_MIN as an int overflows; the offset must still be right.
        {"from INT_MIN", PROFILE_10BIT, true, {INT_MIN, INT_MIN + 1, 0, 1023}},
        {"INT_MIN to INT_MAX", PROFILE_10BIT, true, {0, 1023, INT_MIN, INT_MAX}},
    };
    // clang-format on
    for (const Case &c : cases) {
        auto matrix = MatrixForCalibration(c.profile, c.hasRange ? &c.range : nullptr);
        ASSERT_TRUE(matrix) << c.what;
        EXPECT_EQ(matrix->m[1], 0) << c.what;
        EXPECT_EQ(matrix->m[3], 0) << c.what;
        EXPECT_EQ(matrix->m[6], 0) << c.what;
        EXPECT_EQ(matrix->m[7], 0) << c.what;
        EXPECT_EQ(matrix->m[8], 1) << c.what;
        for (double r : {0.0, 17.0, 512.0, 1023.0, 3000.0}) {
            double x = (r - c.range.minx) * 1280 / (double(c.range.maxx) - c.range.minx);
            double y = (r - c.range.miny) * 1024 / (double(c.range.maxy) - c.range.miny);
            // Relative to the size of the result: some rows land far off.
            EXPECT_NEAR(Landing(*matrix, 0, r, c.profile.PanelXmax, 1280), x,
                        1e-9 * std::max(1.0, std::fabs(x)))
                << c.what;
            EXPECT_NEAR(Landing(*matrix, 1, r, c.profile.PanelYmax, 1024), y,
                        1e-9 * std::max(1.0, std::fabs(y)))
                << c.what;
        }
    }
}

TEST(CalibrationMatrixTest, AnEmptyRangeHasNoMatrix) {
    const CalibrationRange empty[] = {{500, 500, 60, 980}, {40, 990, 7, 7}, {0, 0, 0, 0}};
    for (const CalibrationRange &range : empty)
        EXPECT_FALSE(MatrixForCalibration(PROFILE_10BIT, &range))
            << range.minx << " " << range.maxx << " " << range.miny << " " << range.maxy;
}

// A calibration made on a turned monitor, in the monitor's own normalised
// coordinates, moved into the panel's: where the compositor turns the touch
// after the panel's matrix, the panel's matrix must act on the panel's axes
// that become the monitor's. For every orientation, the panel's corners land
// where the calibration puts them once turned.
TEST(CalibrationMatrixTest, ACalibrationMovesIntoThePanelsOwnFrame) {
    // Stretched and shifted unlike in x and y, so that a swap of the axes
    // shows.
    const TransformationMatrix calibration{{1.25, 0, -0.1, 0, 0.8, 0.05, 0, 0, 1}};
    for (unsigned rotation : {RR_Rotate_0, RR_Rotate_90, RR_Rotate_180, RR_Rotate_270,
                              RR_Rotate_0 | RR_Reflect_X, RR_Rotate_90 | RR_Reflect_X,
                              RR_Rotate_180 | RR_Reflect_Y, RR_Rotate_270 | RR_Reflect_Y}) {
        const TransformationMatrix turn = OrientationMatrix(rotation);
        const TransformationMatrix panel = InPanelFrame(calibration, turn);
        for (double s : {0.0, 0.3, 1.0})
            for (double t : {0.0, 0.6, 1.0}) {
                // Turned after the panel's matrix, as the compositor does.
                const double px = panel.m[0] * s + panel.m[1] * t + panel.m[2];
                const double py = panel.m[3] * s + panel.m[4] * t + panel.m[5];
                const double x = turn.m[0] * px + turn.m[1] * py + turn.m[2];
                const double y = turn.m[3] * px + turn.m[4] * py + turn.m[5];
                // Turned first, then calibrated in the monitor's frame.
                const double tx = turn.m[0] * s + turn.m[1] * t + turn.m[2];
                const double ty = turn.m[3] * s + turn.m[4] * t + turn.m[5];
                EXPECT_NEAR(x, 1.25 * tx - 0.1, 1e-12) << rotation << " at " << s << ", " << t;
                EXPECT_NEAR(y, 0.8 * ty + 0.05, 1e-12) << rotation << " at " << s << ", " << t;
            }
    }
    // Turned a quarter, the monitor's x is the panel's y: the stretch moves
    // to the panel's other axis.
    const TransformationMatrix quarter = InPanelFrame(calibration, OrientationMatrix(RR_Rotate_90));
    EXPECT_NEAR(quarter.m[0], 0.8, 1e-12);
    EXPECT_NEAR(quarter.m[4], 1.25, 1e-12);
}

} // namespace
