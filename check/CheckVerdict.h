#pragma once

#include "layout/ScreenArea.h"
#include "profile/PanelProfile.h"

#include <cstddef>

// How near each of the check's crosses a touch must land to keep a
// calibration, in pixels. A calibration's error is affine along each axis,
// so it is largest at the area's corners; at the two corners the crosses
// check it is at least 0.649 of the largest anywhere (for the profiles'
// insets, see CheckTargets), so a calibration off by more than 15 pixels
// anywhere misses one of them by more than 9.7, and one within 3 pixels
// everywhere lands within 3.
constexpr int CheckTolerance = 9;

// Where on the area a check's cross is.
struct Target {
    double x, y;
};

// The check's two crosses: the top-right corner, then the bottom-left, the
// corners the calibration's crosses do not use, as far in from the edges
// as those are. An error of one calibration touch grows along each axis
// towards the far edge: one of these corners sees it whole.
constexpr int CheckTargetCount = 2;
void CheckTargets(const ScreenArea &area, const PanelProfile &profile,
                  Target (&targets)[CheckTargetCount]);

// The countdown's whole seconds with `milliseconds` left: the time given at
// its start, 1 in its last second, never 0 while it runs.
int SecondsShown(long milliseconds);

// How a check ended.
struct CheckOutcome {
    enum Kind {
        Kept,       // a touch landed near each cross
        Missed,     // a touch landed elsewhere
        TimeRanOut, // no touch before the countdown ended
        Cancelled,  // the e key
        Covered,    // another program's window came over the check
        PanelGone,  // the panel was unplugged, disabled or floated
        Ended,      // the session's signal, SIGTERM, SIGINT or SIGHUP
    } kind;
    // Missed: where the touch landed from its cross, and which cross (from
    // 0); Kept: the same of the touch that landed farther off.
    double dx, dy;
    int target;
};

// Whether a touch at (x, y) lands near `target`, the check's cross number
// `index`, and how far from it.
CheckOutcome TouchVerdict(const Target &target, int index, double x, double y);

// Why the previous calibration comes back, in a few words: "the touch on the
// second cross landed 31 px from it (29 right, 12 down; 9 at most)"; or
// why it is kept: "each touch landed within 2 px of its cross (9 at most)".
void OutcomeText(const CheckOutcome &outcome, char *text, std::size_t size);
