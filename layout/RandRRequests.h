#pragma once

#include "ScreenArea.h"

#include <X11/Xlib.h>

// The RandR requests the programs need, written here through Xlib rather
// than through libXrandr: the library, with the two it loads, added about a
// twentieth to the calibration programs' start-up for them.

// Far more monitors, outputs, and outputs to a monitor than any screen has.
constexpr int MaxMonitors = 64;
constexpr int MaxOutputs = 64;
constexpr int MaxMonitorOutputs = 8;

// The server's RandR: its request code and first event, once asked (two
// round trips, the first time only). `monitors` tells RandR 1.5 or later,
// which knows monitors; `present` is false where there is no RandR at all.
struct RandR {
    bool present;
    bool monitors;
    int opcode;
    int eventBase;
};
const RandR &RandROf(Display *d);

// An active monitor of screen 0, as RandR 1.5 tells of it.
struct ActiveMonitor {
    ScreenArea area;
    bool primary;
    Atom name;
    int outputCount;                          // how many of its outputs are listed
    unsigned long outputs[MaxMonitorOutputs]; // the outputs that drive it, first first
};

// The active monitors of screen 0, at most `max` of them; returns how many,
// or -1 where the server has no RandR 1.5, which knows no monitors. One
// round trip, after RandROf's.
int QueryActiveMonitors(Display *d, ActiveMonitor *monitors, int max);

// The primary output, 0 for none. One round trip.
unsigned long QueryPrimaryOutput(Display *d);

// The outputs of screen 0, as their configuration stands now; false where
// RandR cannot say. One round trip.
struct ScreenOutputs {
    unsigned long config; // the configuration's timestamp, for the two requests below
    int count;
    unsigned long ids[MaxOutputs];
};
bool QueryScreenOutputs(Display *d, ScreenOutputs &outputs);

// One output: its name, and the CRTC that shows it (0 where it is off). One
// round trip.
struct OutputInfo {
    char name[256];
    unsigned long crtc;
};
bool QueryOutputInfo(Display *d, unsigned long output, unsigned long config, OutputInfo &info);

// One CRTC: where it is on the screen, and its rotation and reflection
// bits. One round trip.
struct CrtcInfo {
    ScreenArea area;
    unsigned rotation;
};
bool QueryCrtcInfo(Display *d, unsigned long crtc, unsigned long config, CrtcInfo &info);

// Asks for RandR's screen-change notification on `window`, which the server
// sends on any change of the monitors, outputs, CRTCs or primary. No round
// trip.
void SelectScreenChanges(Display *d, Window window);
