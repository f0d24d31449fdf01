#pragma once

#include "CalibrationArea.h"

#include <X11/Xlib.h>

// Far more monitors than any screen has.
constexpr int MaxMonitors = 64;

// An active monitor of screen 0, as RandR 1.5 tells of it.
struct ActiveMonitor {
    MonitorGeometry geometry;
    Atom name;
    unsigned long firstOutput; // the RandR output that drives it, 0 for none
};

// The active monitors of screen 0, at most `max` of them; returns how many,
// or -1 where the server has no RandR or one older than 1.5, which knows no
// monitors. Three round trips: the extension, its version, the monitors.
//
// The requests are written here through Xlib rather than through libXrandr:
// the library, with the two it loads, added about a twentieth to the
// calibration programs' start-up for these two requests.
int QueryActiveMonitors(Display *d, ActiveMonitor *monitors, int max);

// ChooseCalibrationArea over the monitors of screen 0 as the query gave
// them (a `count` of -1, no RandR 1.5, counts as none).
int ChooseAmongMonitors(Display *d, const ActiveMonitor *monitors, int count, ScreenArea &area);

// The calibration area of screen 0 (see ChooseCalibrationArea).
ScreenArea QueryCalibrationArea(Display *d);
