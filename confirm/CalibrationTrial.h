#pragma once

#include "job/ApplyOptions.h"

#include <X11/Xlib.h>

// zelcal-apply --check PROGRAM where the data file holds the calibration a
// touch confirmed: the check shown again, as a test of that calibration in
// effect, which changes nothing whatever the touches say. It tests only
// what is in effect: on X, the panel holding the matrix the data file
// gives; with --udev (`xwayland`, under the compositor), the kept rule
// holding the rule the data file gives. Ends the program: status 0 where a
// touch landed near each cross, 1 with one line where one missed, the test
// ended before, or the calibration is not the one in effect.
[[noreturn]] void TestCalibrationInEffect(Display *d, const ApplyOptions &options, bool xwayland,
                                          bool standardOutputOpen);
