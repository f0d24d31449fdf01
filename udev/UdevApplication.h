#pragma once

#include "job/ApplyOptions.h"

#include <X11/Xlib.h>

// zelcal-apply --udev: the calibration of the program's data file as the
// udev rule a Wayland compositor's libinput reads, for the panel's kernel
// device; in the panel's own frame, turned back from the orientation RandR
// gives the panel's monitor on `d` (Xwayland's, in a Wayland session).
// Prints the rule (--print-config), or replaces the program's rules file
// with it and, where a udev daemon runs, has the panel added again for
// libinput to take it now, and reads back what udev gives the panel; says
// in one line what is so. Ends the program: status 0, or 1 and one line
// where anything stands in the way or the panel has not the new matrix.
[[noreturn]] void ApplyToUdev(Display *d, const ApplyOptions &options, bool standardOutputOpen);

// zelcal-apply --udev --remove: removes the program's rule and, where a udev
// daemon runs, has the panel added again for libinput to drop its matrix
// now; says in one line what is so. Ends the program: status 0, or 1 where
// the rule cannot be removed. Needs no display.
[[noreturn]] void RemoveUdevRule(const ApplyOptions &options, bool standardOutputOpen);
