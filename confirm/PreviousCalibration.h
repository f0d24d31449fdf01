#pragma once

#include "job/ApplyOptions.h"
#include "state/CalibrationRecord.h"

#include <X11/Xlib.h>
#include <cstddef>

// Putting the previous calibration back, where a new one was not
// confirmed: the data file as it was, what keeps a calibration across a
// restart as it was, the panel's matrix on X, the rule of /run gone and the
// panel added again for udev. Needs the lock of the program's calibration
// (see LockCalibration), and root's right to write those files.

// Puts back what `pending` records, then forgets it. `d` may be nullptr
// where no display is to be had (the matrix is then left: a server that is
// gone forgot it). Says in `said` what it did, and what it could not; false
// where anything could not be put back.
bool PutPreviousBack(Display *d, const ApplyOptions &options, const PendingCalibration &pending,
                     char *said, std::size_t size);
