#include "mapping/CalibrationMatrix.h"

#include <X11/extensions/randr.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// A corner of a rectangle, as fractions across it: 0 or 1 in x and in y.
struct Corner {
    double x, y;
};
constexpr Corner TL{0, 0}, TR{1, 0}, BL{0, 1}, BR{1, 1};

// Where the server puts a point of the panel, given as fractions across its
// native axes, under the matrix, in pixels of a screen W by H.
Corner Landing(const TransformationMatrix &m, Corner native, int W, int H) {
    double x = m.m[0] * native.x + m.m[1] * native.y + m.m[2];
    double y = m.m[3] * native.x + m.m[4] * native.y + m.m[5];
    return {x * W, y * H};
}

struct Orientation {
    const char *name;
    unsigned rotation;
    // Where the panel's native top-left, top-right, bottom-left and
    // bottom-right corners are on the turned monitor: the picture turned as
    // RandR turns it, then mirrored.
    Corner corners[4];
};

// clang-format off
const Orientation Orientations[] = {
    {"normal", RR_Rotate_0, {TL, TR, BL, BR}},
    {"left", RR_Rotate_90, {TR, BR, TL, BL}},
    {"inverted", RR_Rotate_180, {BR, BL, TR, TL}},
    {"right", RR_Rotate_270, {BL, TL, BR, TR}},
    {"normal, reflected in x", RR_Rotate_0 | RR_Reflect_X, {TR, TL, BR, BL}},
    {"left, reflected in x", RR_Rotate_90 | RR_Reflect_X, {TL, BL, TR, BR}},
    {"inverted, reflected in x", RR_Rotate_180 | RR_Reflect_X, {BL, BR, TL, TR}},
    {"right, reflected in x", RR_Rotate_270 | RR_Reflect_X, {BR, TR, BL, TL}},
    {"normal, reflected in y", RR_Rotate_0 | RR_Reflect_Y, {BL, BR, TL, TR}},
    {"left, reflected in x and y", RR_Rotate_90 | RR_Reflect_X | RR_Reflect_Y, {BL, TL, BR, TR}},
};
// clang-format on

// The eight orientations and the two reflections of one, with and without a
// calibration, on a touch monitor 800x600+1024+0 of a 1824x768 screen: the
// panel's four native corners land on the monitor's corners as the monitor
// is turned; a calibration that spreads the panel over a part of the
// monitor shrinks that towards the monitor's top-left, in the monitor's own
// orientation.
TEST(OrientationMatrixTest, ThePanelsCornersLandOnTheTurnedMonitor) {
    // 10-bit: the raw x range 0 to 2047 puts the panel's 1024 units over
    // 1024/2047 of the monitor's width; y over 1024/1023 of its height.
    const CalibrationRange range{0, 2047, 0, 1023};
    const TransformationMatrix placement = PlacementMatrix(1024, 0, 800, 600, 1824, 768);
    for (const Orientation &o : Orientations) {
        for (bool calibrated : {false, true}) {
            TransformationMatrix calibration = IdentityMatrix();
            if (calibrated)
                calibration = *MatrixForCalibration(PROFILE_10BIT, &range);
            TransformationMatrix m =
                ComposedMatrix(placement, calibration, OrientationMatrix(o.rotation));
            double kx = calibrated ? 1024.0 / 2047 : 1, ky = calibrated ? 1024.0 / 1023 : 1;
            const Corner native[4] = {TL, TR, BL, BR};
            for (int i = 0; i < 4; ++i) {
                Corner got = Landing(m, native[i], 1824, 768);
                std::string what = std::string(o.name) + (calibrated ? ", calibrated" : "") +
                                   ", corner " + std::to_string(i);
                EXPECT_NEAR(got.x, 1024 + 800 * o.corners[i].x * kx, 1e-9) << what;
                EXPECT_NEAR(got.y, 600 * o.corners[i].y * ky, 1e-9) << what;
            }
            char name[64];
            OrientationName(o.rotation, name, sizeof name);
            EXPECT_EQ(std::string(name), o.name);
        }
    }
}

// On a screen of one monitor, uncalibrated, the matrix is the one `xinput
// map-to-output` sets (read off it on a turned screen).
TEST(OrientationMatrixTest, OnTheWholeScreenItIsWhatXinputMapToOutputSets) {
    // clang-format off
    const struct {
        unsigned rotation;
        TransformationMatrix expected;
    } cases[] = {
        {RR_Rotate_0, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}},
        {RR_Rotate_90, {{0, -1, 1, 1, 0, 0, 0, 0, 1}}},
        {RR_Rotate_270, {{0, 1, 0, -1, 0, 1, 0, 0, 1}}},
        {RR_Rotate_180, {{-1, 0, 1, 0, -1, 1, 0, 0, 1}}},
        {RR_Rotate_0 | RR_Reflect_X, {{-1, 0, 1, 0, 1, 0, 0, 0, 1}}},
    };
    // clang-format on
    for (const auto &c : cases) {
        TransformationMatrix m = ComposedMatrix(PlacementMatrix(0, 0, 1024, 768, 1024, 768),
                                                IdentityMatrix(), OrientationMatrix(c.rotation));
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(m.m[i], c.expected.m[i], 1e-12)
                << "rotation " << c.rotation << " [" << i << "]";
    }
}

} // namespace
