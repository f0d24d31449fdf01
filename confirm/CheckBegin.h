#pragma once

#include "CheckedCalibration.h"
#include "job/ApplyOptions.h"
#include "job/ApplyProblem.h"

#include <X11/Xlib.h>

// Applies the data file's new calibration (`now`, the data file's bytes)
// for a check, the previous being `previous`, the one confirmed, where a
// calibration was ever confirmed (`recorded`): records it as pending, then
// puts it in effect, as the X server's matrix or a rule in /run. With
// `resumed`, what `calibration` holds already is what a check that ended
// early recorded. False, with `problem`, where it could not: nothing is
// changed then, or the previous calibration is back.
bool BeginCheckedCalibration(Display *d, const ApplyOptions &options, const FileBytes &previous,
                             bool recorded, const FileBytes &now, bool resumed,
                             CheckedCalibration &calibration, ApplyProblem &problem);
