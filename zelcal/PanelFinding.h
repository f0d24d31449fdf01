#pragma once

#include "input/InputDevice.h"
#include "job/ApplyOptions.h"
#include "job/ApplyProblem.h"

#include <X11/Xlib.h>

// The panel as the session's user finds it, before anything is asked of
// root, so that a wrong panel costs no password: on X among the server's
// input devices, under a Wayland compositor (`options.udev`) among the
// kernel's.
struct PanelIdentity {
    char node[64];  // its kernel node, "/dev/input/event5"; "" where it has none (serial, on X)
    char name[256]; // its name: on X the server's, else the kernel's
    // On X: the device, its matrix as it was, and libinput's own
    // calibration, which the driver applies first.
    int id;
    bool hasMatrix;
    float matrix[9];
    bool hasLibinputMatrix;
    float libinputMatrix[9];
};

// False, with `problem` (none; several, listed; none of the name asked
// for), where there is not exactly one.
bool FindPanel(Display *d, const ApplyOptions &options, PanelIdentity &panel,
               ApplyProblem &problem);
