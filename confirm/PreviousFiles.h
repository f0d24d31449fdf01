#pragma once

#include "profile/PanelProfile.h"
#include "state/CalibrationRecord.h"

#include <cstddef>

// Putting the previous calibration's files back, where a new one was not
// confirmed, needing no display: the data file as it was, what keeps a
// calibration across a restart as it was, the record of the calibration
// confirmed as it was, the rule of /run gone and the panel added again for
// udev; then the record of the check forgotten. Needs the lock of the
// program's calibration (see LockCalibration), and root's right to write
// those files. Says in `said` what it did, and what it could not; false
// where anything could not be put back (the record of the check then
// stays, for the next run to try again).
bool PutPreviousFilesBack(const PanelProfile &profile, const PendingCalibration &pending,
                          char *said, std::size_t size);
