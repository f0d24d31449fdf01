#pragma once

#include "profile/PanelProfile.h"

// Raw panel readings at the left, right, top and bottom screen edges.
struct CalibrationRange {
    int minx;
    int maxx;
    int miny;
    int maxy;
};

// From the two accepted touches (screen pixels: top-left point at (minx, miny),
// bottom-right point at (maxx, maxy)) to the raw readings at the screen edges,
// for a screen of W by H pixels. `current` is the calibration in effect, or
// nullptr where none is, in which case the panel is taken to map linearly
// onto the screen.
CalibrationRange ComputeCalibration(const PanelProfile &profile, int W, int H, int minx, int maxx,
                                    int miny, int maxy, const CalibrationRange *current);

// Whether the range is too narrow to be the calibration of a panel that
// covers the screen: narrower in x or in y than an eighth of the panel's
// range (128 raw units for a 10-bit panel, 512 for a 12-bit one), or empty.
// Two accepted touches are at least half the screen apart, so no real
// calibration comes near it; a range this narrow sends every touch to an
// edge, and with the flag 1 it would be locked in. Inverted ranges count by
// their width.
bool RangeTooNarrow(const PanelProfile &profile, const CalibrationRange &range);

// Truncation toward zero that saturates at the bounds of int instead of
// overflowing.
int TruncateToInt(double value);
