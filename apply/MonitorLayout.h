#pragma once

#include "ApplyProblem.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>
#include <cstddef>

// The monitor a panel is mapped onto, as RandR tells of it.
struct MappedMonitor {
    char name[256];    // the monitor's or output's name; empty for the whole screen
    ScreenArea area;   // where on the screen
    unsigned rotation; // RandR's rotation and reflection bits of its CRTC
    int screenWidth, screenHeight;
    int monitors; // how many monitors are active
};

enum class MonitorFound {
    Found,
    NoSuchName, // no monitor or output has the name asked for
    Inactive,   // the output asked for drives no monitor now
    NoRandR,    // a name was asked for, but the server has no RandR 1.5
};

// The calibration area (see ChooseCalibrationArea) and its monitor's
// orientation, or, where `wanted` is not nullptr, the monitor or output of
// that name. On a screen of one monitor the area is the whole screen, turned
// as that monitor is. Where no such monitor is found, `monitors` receives a
// list of the active ones for the message ("DUMMY0 1024x768+0+0 (primary),
// ...").
MonitorFound FindMonitor(Display *d, const char *wanted, MappedMonitor &found, char *monitors,
                         std::size_t size);

// The monitor the panel is mapped onto: the calibration programs' area, or
// the one `wanted` names. `layout` says which, for --verbose and the
// configuration's comment. Where there is no such monitor, `problem` says
// so and lists the monitors.
bool MonitorOfPanel(Display *d, const char *wanted, MappedMonitor &monitor, char *layout,
                    std::size_t size, ApplyProblem &problem);
