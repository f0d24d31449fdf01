#pragma once

#include "input/XIRequests.h"
#include "layout/LayoutChanges.h"
#include "layout/ScreenLayout.h"

#include <X11/Xlib.h>

// What is to be asked of the server.
struct SurveyRequest {
    const char *program = nullptr; // whose records zelcal-apply keeps to read; nullptr for none
    bool names = false;            // the monitors' names even on a screen of one
    bool outputs = false;          // the outputs and CRTCs (names, rotations) in any case
    bool devices = false;          // the input devices, and each possible panel's matrix
};

// Everything the programs and zelcal-apply need to know of the server, asked
// in three round trips whatever the screen: the extensions and atoms (once
// per connection), then the screen, the monitors, the records and the
// devices, then what those answers lead to (the monitors' names, the
// outputs, each possible panel's XTEST property and matrix).
struct ServerSurvey {
    // Asked once per connection.
    bool started;
    RandR randr;
    int xinput;             // XInput's major code; 0 where the server has no XInput 2
    Atom monitorRecord;     // the record of the program's monitor, None without a program
    Atom panelRecord;       // the record of the program's panel
    Atom matrixProperty;    // "Coordinate Transformation Matrix"
    Atom libinputProperty;  // "libinput Calibration Matrix", None where no device has it
    Atom xtestProperty;     // "XTEST Device", None where no device has it
    bool xwaylandExtension; // the server names itself Xwayland (23.1 and later)
    // What the server says now.
    ScreenLayout layout; // its `recorded` is the monitor zelcal-apply recorded
    DeviceList devices;  // empty unless asked for
    int recordedPanel;   // the panel's id zelcal-apply recorded, -1 for none
    // The server is Xwayland, as it says itself (its extension, or, before
    // it had one, the names it gives its outputs): a Wayland compositor owns
    // the panels, and the devices here are its stand-ins, whose matrix
    // calibrates nothing.
    bool xwayland;
};

// The extensions and the atoms, which do not change while the connection
// lasts: one round trip, the first time only.
void LearnServer(Display *d, const SurveyRequest &request, ServerSurvey &survey);

// Asks again what `request` says; the survey keeps what it learnt once.
void SurveyServer(Display *d, const SurveyRequest &request, ServerSurvey &survey);

void FreeServerSurvey(ServerSurvey &survey);
