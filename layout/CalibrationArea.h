#pragma once

#include "ScreenArea.h"

// Where the calibration happens: on a screen of one monitor (or where RandR
// tells of none) the whole screen, as everywhere else in these programs;
// on a screen of several, the primary monitor, since a touch monitor beside
// others is the one the panel reaches, and the user makes it primary; with
// none primary, the whole screen again. Returns the index of the chosen
// monitor in `monitors`, or -1 for the whole screen, and puts the area in
// `area`.
int ChooseCalibrationArea(const MonitorGeometry *monitors, int count, int screenWidth,
                          int screenHeight, ScreenArea &area);

// Whether (x, y) lies in the area.
bool InsideArea(const ScreenArea &area, int x, int y);
