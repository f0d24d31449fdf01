#pragma once

#include "ApplyProblem.h"
#include "CalibrationMatrix.h"
#include "CalibrationSource.h"
#include "CommandLine.h"
#include "DeviceChoice.h"

#include <X11/Xlib.h>
#include <cstdio>

// What one application did: the device, the monitor it maps onto (as
// --verbose and the configuration's comment say it) and the matrix.
struct Application {
    InputDevice panel;
    char layout[1024];
    TransformationMatrix matrix;
};

// Maps the panel onto its monitor with `calibration`: sets the panel's
// transformation matrix or, with --print-config, writes the configuration
// that keeps it to `config`. The server must speak XInput 2. Where anything
// stands in the way (no panel, no such monitor, a refused request), nothing
// is changed and `problem` says why.
bool ApplyToPanel(Display *d, const ApplyOptions &options, const Calibration &calibration,
                  std::FILE *config, Application &done, ApplyProblem &problem);
