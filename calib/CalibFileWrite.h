#pragma once

#include "DataFileUpdate.h"

#include <X11/Xlib.h>

// Writes the calibration for the two accepted touches to this program's data
// file. A failure to write is reported on standard error; the outcome tells
// the caller how the run ended.
CalibOutcome CalibFileWrite(Display *d, int minx, int maxx, int miny, int maxy);
