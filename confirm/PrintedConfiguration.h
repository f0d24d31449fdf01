#pragma once

#include "job/ApplyOptions.h"
#include "job/ApplyProblem.h"
#include "job/CalibrationSource.h"

#include <X11/Xlib.h>
#include <cstddef>

// The configuration zelcal-apply --print-config prints for `calibration`,
// in `text` (`length` bytes, to be freed); false, with `problem`, where it
// cannot be made (no panel, no monitor, a name that cannot stand in it).
bool KeptConfigurationText(Display *d, const ApplyOptions &options, const Calibration &calibration,
                           char *&text, std::size_t &length, ApplyProblem &problem);
