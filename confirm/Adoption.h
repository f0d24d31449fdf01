#pragma once

#include "job/ApplyOptions.h"

// zelcal-apply --adopt PROGRAM, as root: the data file's calibration taken
// as confirmed without a check, for one measured elsewhere and put in place
// by an administrator (a fleet's image, a backup, an upgrade from a version
// without the check). It is recorded as confirmed, applied (the matrix on X;
// with --udev, the rule in /etc, the panel added again) and kept as a check
// keeps one, so that the watcher and what a restart reads agree on it; a
// check that ended early is put back first. Ends the program: status 0, or
// 1 and one line where anything stood in the way, the calibration confirmed
// before staying then.
[[noreturn]] void AdoptCalibration(const ApplyOptions &options, bool standardOutputOpen);
