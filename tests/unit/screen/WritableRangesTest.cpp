/*
 * Holds ProgramCouldWrite against ComputeCalibration itself: Written runs every accepted pair of
 * touches on a small area and collects the resulting ranges, and the first test then asks
 * ProgramCouldWrite about those ranges, their neighbours and a spread of others. It must say yes
 * to exactly the collected ones. The two axes are collected and asked about separately, the other
 * axis being held at a value known to be good. A second test puts a few chosen ranges to it at
 * 1024x768, where trying every pair would take far longer.
 */
#include "screen/WritableRanges.h"
#include "screen/AcceptanceRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace {

struct Area {
    // A reference, not a copy: the profile has to outlive the Area, as the PROFILE_ constants do.
    const PanelProfile &profile;
    int width, height;
    // The calibration in force when the touches are made, which the new one is composed with;
    // nullopt is passed on as a null pointer.
    std::optional<CalibrationRange> current;
};

// Every (low, high) pair a run writes along x and along y, from every pair
// of touches that count, by brute force.
void Written(const Area &a, std::set<std::pair<int, int>> &across,
             std::set<std::pair<int, int>> &upDown) {
    // Points into the caller's Area, so it is good only as long as that is.
    const CalibrationRange *current = a.current ? &*a.current : nullptr;
    // Only x varies here; y stays on the first and last rows, 0 and height - 1. That keeps the
    // work to width * width pairs, 4096 for a width of 64, and relies on the x range not depending
    // on the y of the touches.
    for (int first = 0; first < a.width; ++first)
        for (int second = 0; second < a.width; ++second)
            if (TouchAccepted(0, a.width, a.height, first, 0) &&
                TouchAccepted(1, a.width, a.height, second, a.height - 1)) {
                const CalibrationRange r = ComputeCalibration(a.profile, a.width, a.height, first,
                                                              second, 0, a.height - 1, current);
                // Many pairs of touches round to the same range; the set keeps one of each.
                across.insert({r.minx, r.maxx});
            }
    // The same for y, with x held at the first and last columns.
    for (int first = 0; first < a.height; ++first)
        for (int second = 0; second < a.height; ++second)
            if (TouchAccepted(0, a.width, a.height, 0, first) &&
                TouchAccepted(1, a.width, a.height, a.width - 1, second)) {
                const CalibrationRange r = ComputeCalibration(a.profile, a.width, a.height, 0,
                                                              a.width - 1, first, second, current);
                upDown.insert({r.miny, r.maxy});
            }
}

// On small areas, where every pair of touches can be tried: exactly the
// ranges some pair of touches writes, for every calibration composed with.
TEST(WritableRangesTest, TakesExactlyWhatTouchesWrite) {
    // The areas differ in shape and size, so that mixing up width and height would show. The
    // fourth calibration has its x ends swapped, 3900 down to 200, and the fifth reaches outside 0
    // to 4095 in x, so composed ranges of both sorts are covered.
    const Area areas[] = {
        {PROFILE_10BIT, 64, 48, std::nullopt},
        {PROFILE_10BIT, 61, 37, CalibrationRange{40, 990, 60, 980}},
        {PROFILE_12BIT, 50, 70, std::nullopt},
        {PROFILE_12BIT, 64, 64, CalibrationRange{3900, 200, 100, 4000}},
        {PROFILE_12BIT, 40, 30, CalibrationRange{-300, 4400, 500, 3500}},
    };
    for (const Area &a : areas) {
        std::set<std::pair<int, int>> across, upDown;
        Written(a, across, upDown);
        const CalibrationRange *current = a.current ? &*a.current : nullptr;
        // What is written, what lies a unit beside it, and pairs spread over
        // the whole span it covers.
        int lowest = 1 << 30, highest = -(1 << 30), lowestHigh = 1 << 30, highestHigh = -(1 << 30);
        // Shared by both axes: a pair found along x is also tried as a y range, and the other way
        // round.
        std::set<std::pair<int, int>> tried;
        for (const auto *written : {&across, &upDown})
            for (const auto &[low, high] : *written) {
                lowest = std::min(lowest, low);
                highest = std::max(highest, low);
                lowestHigh = std::min(lowestHigh, high);
                highestHigh = std::max(highestHigh, high);
                // Nine pairs for each one written: itself and its eight neighbours. A bound that
                // is wrong by one unit shows here.
                for (int dl = -1; dl <= 1; ++dl)
                    for (int dh = -1; dh <= 1; ++dh)
                        tried.insert({low + dl, high + dh});
            }
        // A fixed seed, so that each run tries the same pairs and a failure can be repeated. The
        // arithmetic is unsigned, where overflow wraps by definition.
        unsigned seed = 12345;
        for (int i = 0; i < 3000; ++i) {
            seed = seed * 1103515245 + 12345;
            // From three below the lowest to three above the highest: if the low ends ran from 5
            // to 20, the remainder would be 0 to 21 and the result 2 to 23. The shift drops the
            // lowest bits, which repeat soonest in a generator of this kind.
            const int low = lowest - 3 + static_cast<int>((seed >> 8) % (highest - lowest + 7));
            seed = seed * 1103515245 + 12345;
            const int high =
                lowestHigh - 3 + static_cast<int>((seed >> 8) % (highestHigh - lowestHigh + 7));
            tried.insert({low, high});
        }
        // A written pair for the axis not being asked about, so that the answer hangs on the other
        // axis alone. Both sets must hold something by now, as begin() is dereferenced.
        const std::pair<int, int> ys = *upDown.begin(), xs = *across.begin();
        int taken = 0;
        for (const auto &[low, high] : tried) {
            // The same pair may be writable along one axis and not along the other, so each has
            // its own expectation.
            const bool x = across.count({low, high}) > 0, y = upDown.count({low, high}) > 0;
            EXPECT_EQ(ProgramCouldWrite(a.profile, a.width, a.height, current,
                                        {low, high, ys.first, ys.second}),
                      x)
                << a.profile.programName << " " << a.width << "x" << a.height << ": x " << low
                << " " << high;
            EXPECT_EQ(ProgramCouldWrite(a.profile, a.width, a.height, current,
                                        {xs.first, xs.second, low, high}),
                      y)
                << a.profile.programName << " " << a.width << "x" << a.height << ": y " << low
                << " " << high;
            taken += x;
        }
        // Agreement on refusals alone must not pass for a good result.
        EXPECT_GT(taken, 0) << a.profile.programName << " " << a.width << "x" << a.height;
    }
}

// On a real screen: what a run writes is taken, what none could is not.
TEST(WritableRangesTest, RefusesWhatNoRunWrites) {
    const CalibrationRange worn{40, 990, 60, 980};
    const struct {
        const PanelProfile &profile;
        const CalibrationRange *current;
        // The row with 229 differs from the one above it only in the low end of x, so its refusal
        // can come from nothing else.
        CalibrationRange range;
        bool taken;
    } cases[] = {
        {PROFILE_10BIT, nullptr, {1, 1023, 15, 1023}, true},   // touches (52, 985, 49, 742)
        {PROFILE_10BIT, &worn, {41, 1000, 73, 993}, true},     // the same, composed
        {PROFILE_10BIT, nullptr, {228, 794, 228, 794}, true},  // on the quarters' bounds
        {PROFILE_10BIT, nullptr, {229, 794, 228, 794}, false}, // one past them
        {PROFILE_12BIT, nullptr, {3583, 4095, 3583, 4095}, false},
        {PROFILE_12BIT, nullptr, {0, 512, 0, 4095}, false},
        {PROFILE_10BIT, nullptr, {1023, 1, 15, 1023}, false}, // inverted, with nothing to invert it
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProgramCouldWrite(c.profile, 1024, 768, c.current, c.range), c.taken)
            << c.range.minx << " " << c.range.maxx << " " << c.range.miny << " " << c.range.maxy;
}

} // namespace
