#pragma once

#include "CommandLine.h"
#include "job/CalibrationSource.h"

// The check of the new calibration, now in effect, on the session's
// display: kept for good by the root part once each of its crosses is
// touched (and, where the root part reads the panel, once the panel itself
// reported those touches there), and the watcher started with every session
// where asked on X; else the previous calibration put back, with a
// compositor's own matrix named where it replaced the rule's. `replug`: no
// udev daemon takes the rule, and the user is to plug the panel in again,
// as the check's screen says. Ends the run, unless a check that kept
// nothing offers to try again and the user takes it: then it returns, the
// previous calibration back.
void Check(const ZelcalOptions &options, const Calibration &calibration, bool replug);
