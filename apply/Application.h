#pragma once

#include "input/InputDevice.h"
#include "input/XIRequests.h"
#include "job/ApplyOptions.h"
#include "job/ApplyProblem.h"
#include "job/CalibrationSource.h"
#include "layout/AreaQuery.h"
#include "mapping/CalibrationMatrix.h"

#include <X11/Xlib.h>
#include <cstdio>

// What one application did: the device, the monitor it maps onto (as
// --verbose and the configuration's comment say it) and the matrix.
struct Application {
    InputDevice panel; // as it was before; its name lives until the next application
    char layout[1024];
    CalibrationPlace place; // its monitor
    TransformationMatrix matrix;
    bool changed; // false where a watcher found the matrix in effect already
};

// How far an application goes: the whole of it, or all but changing the
// server, for what is to be noted first (the matrix before, see Application).
enum class ApplyStep { Whole, PlanOnly };

// Maps the panel onto its monitor with `calibration`: sets the panel's
// transformation matrix or, with --print-config, writes the configuration
// that keeps it to `config`. The server must speak XInput 2. Where anything
// stands in the way (no panel, no such monitor, a refused request), nothing
// is changed and `problem` says why.
// A watcher (--watch) sets nothing where the matrix in effect is the one it
// would set, so that two watchers, or a watcher and a one-shot run, never
// chase each other.
// Where it sets the matrix for a program, it records the panel for the
// calibration programs, and the monitor where the user chose it (--output)
// or where none was recorded yet: a monitor the rule fell back on, the
// recorded one being away, is no choice of the user's.
bool ApplyToPanel(Display *d, const ApplyOptions &options, const Calibration &calibration,
                  std::FILE *config, Application &done, ApplyProblem &problem,
                  ApplyStep step = ApplyStep::Whole);

// The rest of an application planned with ApplyStep::PlanOnly: the matrix
// set, the panel and its monitor recorded.
bool CarryOutApplication(Display *d, const ApplyOptions &options, Application &done,
                         ApplyProblem &problem);

// The problem of a server that is Xwayland, whose devices stand in for the
// compositor's: a lasting one, with the command that calibrates there.
bool RefuseOnXwayland(const ApplyOptions &options, ApplyProblem &problem);

// Whether the server is Xwayland, whose devices stand in for the
// compositor's.
bool ServerIsXwayland(Display *d, const ApplyOptions &options);

// The server's input devices as they are now, for the watcher to tell the
// panel's coming from another device's. They live until the next call or
// application.
const DeviceList &InputDevicesNow(Display *d, const ApplyOptions &options);
