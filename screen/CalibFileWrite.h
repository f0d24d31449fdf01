#pragma once

#include "calib/DataFileUpdate.h"

#include <X11/Xlib.h>

// Writes the calibration for the two accepted touches, in pixels from the
// calibration area's origin, to this program's data file. A failure, or a
// file left alone for its flag 1, is reported in one line on standard error;
// the outcome tells the caller how the run ended. `d` is the display the
// touches came from.
CalibOutcome CalibFileWrite(Display *d, int minx, int maxx, int miny, int maxy);
