#include "fit/MisplacedTouches.h"
#include "FieldPanels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr double Width = 1024, Height = 768;

// The panel's readings of touches on each target, the touches `off[i]`
// pixels beside target i.
struct Touched {
    PlanePoint readings[MapTargetCount];
};
Touched Touch(const FieldPanel &panel, const PlanePoint (&off)[MapTargetCount]) {
    Touched touched;
    for (int i = 0; i < MapTargetCount; ++i) {
        const PlanePoint target = MapTarget(i);
        touched.readings[i] =
            WholeReading(panel, {target.x + off[i].x / Width, target.y + off[i].y / Height});
    }
    return touched;
}

// Where the fitted map puts a touch at `place`, in pixels from it.
double Error(const FieldPanel &panel, const TransformationMatrix &map, PlanePoint place) {
    const PlanePoint at = Apply(map, Apply(panel.reads, place));
    return std::hypot((at.x - place.x) * Width, (at.y - place.y) * Height);
}

// Every panel of the field, touched on each target's centre, is fitted,
// and every place of the area lands within a pixel.
TEST(MisplacedTouchesTest, FitsEveryPanelTouchedOnItsTargets) {
    for (double max : {1023.0, 4095.0})
        for (const FieldPanel &panel : FieldPanels(max)) {
            const PlanePoint none[MapTargetCount] = {};
            const TouchesFit fit = FitTouches(Touch(panel, none).readings, Width, Height);
            ASSERT_EQ(fit.kind, TouchesFit::Fitted) << panel.name << " of " << max;
            EXPECT_LT(fit.worst, 2) << panel.name;
            for (double x = 0; x <= 1; x += 0.25)
                for (double y = 0; y <= 1; y += 0.25)
                    EXPECT_LT(Error(panel, fit.map, {x, y}), max < 2000 ? 1.5 : 1)
                        << panel.name << " of " << max << " at " << x << "," << y;
        }
}

const PlanePoint Directions[8] = {{1, 0},  {0.7071, 0.7071},   {0, 1},  {-0.7071, 0.7071},
                                  {-1, 0}, {-0.7071, -0.7071}, {0, -1}, {0.7071, -0.7071}};

// One touch 8, 20 or 40 px off its target, in each of eight directions, on
// every target: that target, and that one alone, is to be touched again.
TEST(MisplacedTouchesTest, TellsApartTheOneTouchThatMissed) {
    for (double max : {1023.0, 4095.0})
        for (const FieldPanel &panel : FieldPanels(max))
            for (double distance : {8.0, 20.0, 40.0})
                for (const PlanePoint &direction : Directions)
                    for (int wrong = 0; wrong < MapTargetCount; ++wrong) {
                        PlanePoint off[MapTargetCount] = {};
                        off[wrong] = {direction.x * distance, direction.y * distance};
                        const TouchesFit fit =
                            FitTouches(Touch(panel, off).readings, Width, Height);
                        EXPECT_EQ(fit.kind, TouchesFit::Again)
                            << panel.name << ": target " << wrong << " " << distance << " px off";
                        EXPECT_EQ(fit.again, 1u << wrong)
                            << panel.name << ": target " << wrong << " " << distance << " px off";
                    }
}

// Two touches off: both are to be touched again where the rest hold each
// other to their places (the two on different rows); two of one row leave
// its third alone there, which nothing checks, and every target is touched
// again. Never is the calibration taken as it stands.
TEST(MisplacedTouchesTest, NeverTakesTwoTouchesThatMissed) {
    const FieldPanel panel = FieldPanels(4095)[1];
    for (int first = 0; first < MapTargetCount; ++first)
        for (int second = first + 1; second < MapTargetCount; ++second)
            for (double distance : {20.0, 40.0})
                for (int d = 0; d < 8; ++d) {
                    PlanePoint off[MapTargetCount] = {};
                    off[first] = {Directions[d].x * distance, Directions[d].y * distance};
                    off[second] = {Directions[(d + 3) % 8].x * distance,
                                   Directions[(d + 3) % 8].y * distance};
                    const TouchesFit fit = FitTouches(Touch(panel, off).readings, Width, Height);
                    const bool oneRow = (first < 3) == (second < 3);
                    EXPECT_EQ(fit.kind, oneRow ? TouchesFit::AllAgain : TouchesFit::Again)
                        << "targets " << first << " and " << second << ", " << distance << " px";
                    if (!oneRow) {
                        EXPECT_EQ(fit.again, (1u << first) | (1u << second))
                            << "targets " << first << " and " << second << ", " << distance;
                    }
                }
}

// The user at the calibration, as the root part takes the touches: the
// targets asked for again touched on their centres, those that came where
// they had been told apart as outvoted, not missed, until the touches agree.
// Which targets were touched again, of the rounds it took (at most `most`).
struct Rounds {
    TouchesFit fit;
    unsigned touchedAgain = 0;
    int rounds = 0;
};
Rounds TouchAgainUntilFitted(const FieldPanel &panel, const PlanePoint (&off)[MapTargetCount],
                             int most) {
    Touched touched = Touch(panel, off);
    Rounds r;
    unsigned alike = 0;
    for (;;) {
        r.fit = FitTouches(touched.readings, Width, Height, alike);
        if (r.fit.kind == TouchesFit::Fitted || r.rounds == most)
            return r;
        ++r.rounds;
        const unsigned again = r.fit.kind == TouchesFit::Again ? r.fit.again : 0x3f;
        const PlanePoint none[MapTargetCount] = {};
        const Touched onTheCrosses = Touch(panel, none);
        PlanePoint earlier[MapTargetCount];
        for (int i = 0; i < MapTargetCount; ++i) {
            earlier[i] = touched.readings[i];
            if (again & (1u << i))
                touched.readings[i] = onTheCrosses.readings[i];
        }
        r.touchedAgain |= again;
        alike = r.fit.kind == TouchesFit::Again
                    ? alike | TouchedAlike(earlier, touched.readings, again, Width, Height)
                    : 0;
    }
}

// Two touches 20 or 40 px off, any two targets, each in any of eight
// directions, on every panel of the field (10- and 12-bit): within the four rounds the root
// part allows, both are touched again, where the first guess took touches
// that came where they had been for misses too, and the map lands every
// place within a pixel and a half.
TEST(MisplacedTouchesTest, TwoTouchesThatMissedAreTouchedAgainWhicheverWayTheyWent) {
    for (double max : {1023.0, 4095.0})
        for (const FieldPanel &panel : FieldPanels(max))
            for (int first = 0; first < MapTargetCount; ++first)
                for (int second = first + 1; second < MapTargetCount; ++second)
                    for (double distance : {20.0, 40.0})
                        for (const PlanePoint &one : Directions)
                            for (const PlanePoint &other : Directions) {
                                PlanePoint off[MapTargetCount] = {};
                                off[first] = {one.x * distance, one.y * distance};
                                off[second] = {other.x * distance, other.y * distance};
                                const Rounds r = TouchAgainUntilFitted(panel, off, 4);
                                const std::string what = panel.name + ": targets " +
                                                         std::to_string(first) + " and " +
                                                         std::to_string(second) + ", " +
                                                         std::to_string(distance) + " px";
                                ASSERT_EQ(r.fit.kind, TouchesFit::Fitted) << what;
                                const unsigned missed = (1u << first) | (1u << second);
                                EXPECT_EQ(r.touchedAgain & missed, missed) << what;
                                for (double x = 0; x <= 1; x += 0.25)
                                    for (double y = 0; y <= 1; y += 0.25)
                                        EXPECT_LT(Error(panel, r.fit.map, {x, y}), 1.5) << what;
                            }
}

// A target touched again is alike where it came within MisplacedBound
// pixels of its first touch, however the panel lies: pixels are measured
// through the map the touches fit.
TEST(MisplacedTouchesTest, TellsATouchThatCameWhereItHadBeen) {
    for (const FieldPanel &panel : FieldPanels(4095)) {
        const PlanePoint none[MapTargetCount] = {};
        const Touched now = Touch(panel, none);
        const PlanePoint before[MapTargetCount] = {{5, 0},  {0, -5.5}, {7, 0},
                                                   {-4, 4}, {0, 12},   {3, 3}};
        const Touched earlier = Touch(panel, before);
        // Target 5 was not touched again: its earlier touch is no matter.
        EXPECT_EQ(TouchedAlike(earlier.readings, now.readings, 0x1f, Width, Height), 0x0bu)
            << panel.name;
    }
    PlanePoint line[MapTargetCount];
    for (int i = 0; i < MapTargetCount; ++i)
        line[i] = {100.0 * i, 100.0 * i};
    EXPECT_EQ(TouchedAlike(line, line, 0x3f, Width, Height), 0u);
}

// A touch a little off, as fingers are, is no miss: the map takes it in.
TEST(MisplacedTouchesTest, TakesTouchesAsFingersMakeThem) {
    const FieldPanel panel = FieldPanels(4095)[2];
    const PlanePoint off[MapTargetCount] = {{2, -1}, {-1.5, 2}, {1, 1}, {-2, -1}, {0, 2.5}, {2, 0}};
    const TouchesFit fit = FitTouches(Touch(panel, off).readings, Width, Height);
    ASSERT_EQ(fit.kind, TouchesFit::Fitted);
    EXPECT_LT(fit.worst, MisplacedBound);
}

// Touches that fix no map (all on one spot, a panel that reads one value)
// are all to be touched again.
TEST(MisplacedTouchesTest, TouchesThatFixNoMapAreAllTouchedAgain) {
    PlanePoint readings[MapTargetCount];
    for (PlanePoint &reading : readings)
        reading = {2000, 2000};
    EXPECT_EQ(FitTouches(readings, Width, Height).kind, TouchesFit::AllAgain);
    for (int i = 0; i < MapTargetCount; ++i)
        readings[i] = {100.0 * i, 100.0 * i};
    EXPECT_EQ(FitTouches(readings, Width, Height).kind, TouchesFit::AllAgain);
}

} // namespace
