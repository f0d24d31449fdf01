#pragma once

#include "layout/ScreenArea.h"

#include <X11/Xlib.h>

// The calibration programs' area: the drawing, the acceptance of touches
// and the conversion to panel units take W and H from it, and positions
// relative to its origin.
extern ScreenArea calibrationArea;

// Puts the area the rule gives now into calibrationArea, and returns whether
// it moved. On a screen of several monitors it says which area and why, in
// one line on standard error, each time it moves. Where the rule refuses
// (several monitors could be meant), it says so and ends the program with
// status 1, having written nothing.
bool TakeCalibrationArea(Display *d);
