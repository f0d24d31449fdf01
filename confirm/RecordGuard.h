#pragma once

#include "profile/PanelProfile.h"
#include "state/CalibrationRecord.h"

// A guard (see job/GuardProcess.h) that puts the previous calibration back
// where the caller is killed outright (SIGKILL) before its check ended: once
// the descriptor returned is closed, which the caller's end closes, it waits
// for the lock of `profile`'s calibration and hands whatever record of a
// check is still there to `putBack`. `lock`, the caller's, is closed in it.
// -1 where none could be made (the record still puts it back at the next
// run).
int GuardRecords(const PanelProfile &profile, int lock,
                 void (*putBack)(const PanelProfile &profile, const PendingCalibration &pending));
