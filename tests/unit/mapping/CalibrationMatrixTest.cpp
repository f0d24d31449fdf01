#include "mapping/CalibrationMatrix.h"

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

} // namespace
