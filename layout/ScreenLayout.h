#pragma once

#include "ScreenArea.h"

#include <X11/Xlib.h>

// Far more outputs to one monitor than any monitor has.
constexpr int MaxMonitorOutputs = 8;

// An active monitor of screen 0, as RandR 1.5 tells of it.
struct Monitor {
    ScreenArea area;
    // Its size in millimetres, as the server has it from the monitor (0
    // where it does not know).
    int millimetresWide, millimetresHigh;
    bool primary;
    Atom nameAtom;
    char name[256];                           // empty where it was not asked for
    int outputCount;                          // how many of its outputs are listed
    unsigned long outputs[MaxMonitorOutputs]; // the outputs that drive it, first first
};

// An output, and the CRTC that shows it (0 where it is off).
struct Output {
    unsigned long id;
    char name[256];
    unsigned long crtc;
};

// A CRTC: where it shows its picture on the screen, and its rotation and
// reflection bits (RandR's RR_Rotate_0 ... RR_Reflect_Y).
struct Crtc {
    unsigned long id;
    ScreenArea area;
    unsigned rotation;
};

// What the server says of screen 0's monitors at one moment: everything the
// rule for the calibration area and the panel's orientation look at. The
// arrays are the layout's own (see FreeScreenLayout).
struct ScreenLayout {
    int screenWidth, screenHeight;
    int monitorCount; // -1 where the server has no RandR 1.5, which knows no monitors
    Monitor *monitors;
    bool namesKnown;             // the monitors' names were asked for
    unsigned long primaryOutput; // 0 for none
    int outputCount;             // 0 where they were not asked for
    Output *outputs;             // their names empty where not asked for
    int crtcCount;
    Crtc *crtcs;
    char recorded[256]; // the monitor zelcal-apply records for the program; empty for none
};

void FreeScreenLayout(ScreenLayout &layout);

// The output of that name, or nullptr.
const Output *OutputNamed(const ScreenLayout &layout, const char *name);

// The CRTC of that id, or nullptr.
const Crtc *CrtcOf(const ScreenLayout &layout, unsigned long id);
