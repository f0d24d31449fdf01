#pragma once

#include "calib/DataFileText.h"
#include "profile/PanelProfile.h"

#include <X11/Xlib.h>
#include <optional>

// The calibration screen, for the calibration programs and for zelcal
// alike: the full-screen window on screen 0, the instruction text and the
// cross of the point awaited, the two touches taken on the calibration
// area, the e key. What it measures for, set before a run:
extern const PanelProfile *calibrationProfile; // the panel profile of the crosses
extern const char *calibrationCaller;          // the name its lines begin with
extern const char *calibrationDataPath;        // the data file its lines name

// The two accepted touches, in pixels from the calibration area's origin.
struct CalibrationTouches {
    int minx, maxx, miny, maxy;
};

enum class ScreenEnd {
    Touched,   // both crosses touched: `touches` holds them
    Cancelled, // the e key
    Refused,   // the panel is not mapped as `data` assumes, said in one line
};

// Runs the screen, its text and font already read, until both crosses are
// touched or the e key is pressed; the window is gone again when it
// returns. The touches are measured through the mapping `data` (the
// calibration they are composed with, none for none) assumes; where it is
// another from the start, the run is refused, and where it changes, the run
// waits until it is that mapping again and starts over. `dataNow` tells
// what the calibration composed with is now, looked at after the last
// touch. Several monitors with none chosen end the process, said in one
// line.
ScreenEnd RunCalibrationScreen(Display *d, const std::optional<CalibData> &data,
                               std::optional<CalibData> (*dataNow)(), CalibrationTouches &touches);
