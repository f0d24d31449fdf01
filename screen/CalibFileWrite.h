#pragma once

#include "calib/DataFileUpdate.h"

#include <X11/Xlib.h>
#include <optional>

// Writes the calibration for the two accepted touches, in pixels from the
// calibration area's origin, to this program's data file. A failure, or a
// file left alone for its flag 1, is reported in one line on standard error;
// the outcome tells the caller how the run ended. `d` is the display the
// touches came from.
CalibOutcome CalibFileWrite(Display *d, int minx, int maxx, int miny, int maxy);

// Before anything is shown: where the data file cannot be read, or a run
// that would write it could not, says so in the line the end of the run
// would say, and ends the program with status 1. Returns the calibration
// the file holds now, empty for none.
std::optional<CalibData> DataFileReadyOrEnd();

// The data file's calibration now, empty for none or where it cannot be
// read.
std::optional<CalibData> DataFileNow();
