#pragma once

#include "CheckedCalibration.h"
#include "check/TouchCheck.h"
#include "job/ApplyOptions.h"

// The check of a calibration applied: its area, crosses, countdown and the
// touches that count.
CheckSetup CheckSetupOf(const ApplyOptions &options, const CheckedCalibration &calibration);

// The whole of a one-shot zelcal-apply PROGRAM, on X or with --udev, and of
// zelcal-apply --check PROGRAM: a calibration that is the one last
// confirmed is applied as it is (with --check, tested as it is in effect,
// see TestCalibrationInEffect); a new one is checked, then kept or the
// previous one put back; a check that ended early is put back first (or,
// with --check, checked again). Ends the program: status 0 where the
// calibration in effect is one a touch confirmed, 1 where the previous one
// came back or anything stood in the way.
[[noreturn]] void ApplyChecked(const ApplyOptions &options, bool standardOutputOpen);
