#pragma once

#include "layout/ScreenArea.h"

#include <cstddef>

// How near the target a touch must land to keep a calibration, in pixels:
// after a good calibration a finger on the cross lands within a few; one
// made from a misplaced touch, or another calibration in effect than the
// new one, lands tens of pixels off.
constexpr int CheckTolerance = 15;

// Where the check's target is on the area.
struct Target {
    double x, y;
};

// The centre of the area: away from both crosses, where an error in either
// touch shows.
Target TargetOf(const ScreenArea &area);

// A calibration as the check weighs it: the raw readings at the area's
// edges, in x and in y (the data file's range; the panel's whole range for
// none).
struct CalibrationEdges {
    double left, right, top, bottom;
};

// Of the points well away from both crosses (the centre, and halfway
// between it and each corner), the one where a touch under the previous
// calibration would land farthest from where it lands under the new one:
// where the check tells best whether the new one is in effect. The centre
// where they differ nowhere by more than a pixel.
Target TargetBetween(const ScreenArea &area, const CalibrationEdges &previous,
                     const CalibrationEdges &now);

// How a check ended.
struct CheckOutcome {
    enum Kind {
        Kept,       // a touch landed near the target
        Missed,     // a touch landed elsewhere
        TimeRanOut, // no touch before the countdown ended
        Cancelled,  // the e key
        Covered,    // another program's window came over the check
        PanelGone,  // the panel was unplugged, disabled or floated
        Ended,      // the session's signal, SIGTERM, SIGINT or SIGHUP
    } kind;
    double dx, dy; // Kept, Missed: where the touch landed from the target
};

// Whether a touch at (x, y) keeps the calibration, and how far it landed.
CheckOutcome TouchVerdict(const Target &target, double x, double y);

// Why the previous calibration comes back, in a few words: "the touch
// landed 31 px from the target (34 right, 12 down; 20 at most)".
void OutcomeText(const CheckOutcome &outcome, char *text, std::size_t size);
