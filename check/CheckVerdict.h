#pragma once

#include "layout/ScreenArea.h"

#include <cstddef>

// How near each of the check's crosses a touch must land to keep a
// calibration, in pixels. A calibration's error is affine over the area,
// whatever made it (a scale, an offset, a turn, a skew), so it is largest
// at one of the area's corners, and there at most 1 / (1 - 2 · CheckInset)
// = 1.14 times its largest at the four crosses near the corners (the
// bound of an offset and a scale about the centre, which no turn or skew
// exceeds). So a calibration off by more than 15 pixels anywhere misses a
// ring by more than 13, and one within 3 pixels everywhere lands within 3
// of each cross.
constexpr int CheckTolerance = 9;

// How far in from the area's edges the crosses are, as a fraction of its
// width and height.
constexpr double CheckInset = 0.06;

// Where on the area a check's cross is.
struct Target {
    double x, y;
};

// The check's four crosses, near the area's corners, in the order a finger
// goes round: top-left, top-right, bottom-right, bottom-left.
constexpr int CheckTargetCount = 4;
void CheckTargets(const ScreenArea &area, Target (&targets)[CheckTargetCount]);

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

// What a touch does to a check that waits for cross `current`, the crosses
// before it touched: it lands near that cross (Hit), near the cross touched
// just before it (Again: the same cross touched twice, which a panel or a
// compositor may also deliver twice, and no miss), or elsewhere (Missed).
// The verdict of a hit or a miss is where it landed.
enum class TouchInTurn { Hit, Again, Missed };
TouchInTurn JudgeTouch(const Target (&targets)[CheckTargetCount], int current, double x, double y,
                       CheckOutcome &verdict);

// Why the previous calibration comes back, in a few words: "the touch on the
// second cross landed 31 px from it (29 right, 12 down; 9 at most)"; or
// why it is kept: "each touch landed within 2 px of its cross (9 at most)".
void OutcomeText(const CheckOutcome &outcome, char *text, std::size_t size);
