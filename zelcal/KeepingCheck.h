#pragma once

#include "CommandLine.h"
#include "calib/DataFileText.h"

// The check of the calibration `written`, now in effect, on the session's
// display: kept for good by the root part once both crosses are touched,
// and the watcher started with every session where asked on X; else the
// previous calibration put back, with a compositor's own matrix named
// where it replaced the rule's. `replug`: no udev daemon takes the rule,
// and the user is to plug the panel in again, as the check's screen says.
// Ends the run.
[[noreturn]] void Check(const ZelcalOptions &options, const CalibData &written, bool replug);
