#include "fit/AffineFit.h"
#include "FieldPanels.h"
#include "fit/MapTargets.h"

#include <gtest/gtest.h>

namespace {

// From exact readings, the fit is the panel's own map undone, whatever way
// the panel lies.
TEST(AffineFitTest, UndoesEveryPanelFromExactReadings) {
    for (double max : {1023.0, 4095.0})
        for (const FieldPanel &panel : FieldPanels(max)) {
            PlanePoint readings[MapTargetCount], targets[MapTargetCount];
            for (int i = 0; i < MapTargetCount; ++i) {
                targets[i] = MapTarget(i);
                readings[i] = Apply(panel.reads, targets[i]);
            }
            TransformationMatrix map;
            ASSERT_TRUE(FitAffine(readings, targets, MapTargetCount, 0x3f, map)) << panel.name;
            for (const PlanePoint place : {PlanePoint{0, 0}, {1, 0}, {0.3, 0.7}, {1, 1}}) {
                const PlanePoint back = Apply(map, Apply(panel.reads, place));
                EXPECT_NEAR(back.x, place.x, 1e-9) << panel.name;
                EXPECT_NEAR(back.y, place.y, 1e-9) << panel.name;
            }
        }
}

// Least squares: a point off by d moves the fit by its share, and the fit
// of points that agree is not moved by the units they are in.
TEST(AffineFitTest, SpreadsAnErrorAsLeastSquaresDo) {
    const PlanePoint readings[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    PlanePoint targets[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    targets[2].x -= 0.04; // one touch a little left of its corner
    TransformationMatrix map;
    ASSERT_TRUE(FitAffine(readings, targets, 4, 0xf, map));
    // Four corners fix an affine map but for a twist, which takes the error:
    // each corner is off by a quarter of it, in turns of sign.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Apply(map, readings[i]).x - targets[i].x, (i % 2 ? -1 : 1) * 0.01, 1e-12) << i;
}

TEST(AffineFitTest, FixesNoMapFromPointsOnALineOrTooFew) {
    const PlanePoint targets[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const PlanePoint onALine[4] = {{0, 0}, {100, 100}, {200, 200}, {300, 300}};
    TransformationMatrix map;
    EXPECT_FALSE(FitAffine(onALine, targets, 4, 0xf, map));
    const PlanePoint corners[4] = {{0, 0}, {4095, 0}, {4095, 4095}, {0, 4095}};
    EXPECT_FALSE(FitAffine(corners, targets, 4, 0x3, map));
    EXPECT_TRUE(FitAffine(corners, targets, 4, 0x7, map));
}

} // namespace
