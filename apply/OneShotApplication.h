#pragma once

#include "job/ApplyOptions.h"
#include "job/CalibrationSource.h"

#include <X11/Xlib.h>

// A one-shot run on X: the panel's matrix set for `calibration` (or, with
// --print-config, the configuration that keeps it printed), and with
// --verbose what went where. Ends the program: status 0, or 1 and one line
// where anything stood in the way.
[[noreturn]] void ApplyOnX(Display *d, const ApplyOptions &options, const Calibration &calibration,
                           bool standardOutputOpen);
