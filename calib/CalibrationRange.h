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

// Truncation toward zero that saturates at the bounds of int instead of
// overflowing.
int TruncateToInt(double value);
