#pragma once

#include "CalibrationArea.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// The active monitors of screen 0 as RandR 1.5 gives them, for XRRFreeMonitors;
// nullptr, with `count` 0, where the server has no RandR or one older than
// 1.5, which knows no monitors.
XRRMonitorInfo *ActiveMonitors(Display *d, int &count);

// Their geometry and which is primary, at most `max` of them; returns how
// many.
int MonitorGeometries(const XRRMonitorInfo *monitors, int count, MonitorGeometry *geometries,
                      int max);

// The calibration area of screen 0 (see ChooseCalibrationArea). Three round
// trips where RandR 1.5 is there: the extension, its version, the monitors.
ScreenArea QueryCalibrationArea(Display *d);
