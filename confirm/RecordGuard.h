#pragma once

#include "profile/PanelProfile.h"
#include "state/CalibrationRecord.h"

// A process of its own that outlives the caller, to put the previous
// calibration back where the caller is killed outright (SIGKILL) before its
// check ended: it waits for the descriptor returned to close, which the
// caller's end closes, then for the lock of `profile`'s calibration, and
// hands whatever record of a check is still there to `putBack`. It is
// named "zelcal-guard", not after its caller, so that killing the caller by
// name leaves it; it ignores the session's signals and has no terminal.
// `lock`, the caller's, is closed in it. -1 where none could be made (the
// record still puts it back at the next run).
int GuardRecords(const PanelProfile &profile, int lock,
                 void (*putBack)(const PanelProfile &profile, const PendingCalibration &pending));
