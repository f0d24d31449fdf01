#pragma once

#include "profile/PanelProfile.h"
#include "state/CalibrationRecord.h"

#include <cstddef>

// Putting the previous calibration's files back, where a new one was not
// confirmed, needing no display: the data file as it was, what keeps a
// calibration across a restart as it was, the record of the calibration
// confirmed as it was, the rule of /run gone and the panel added again for
// udev. Needs the lock of the program's calibration (see LockCalibration),
// and root's right to write those files. Says in `said` what it did, and
// what it could not; false where anything could not be put back. The record
// of the check stays: it is what a crash before the end of the put-back
// leaves for the next run.
bool PutPreviousFilesBack(const PanelProfile &profile, const PendingCalibration &pending,
                          char *said, std::size_t size);

// The record of the check forgotten, once everything it named is back:
// the files, and the panel's matrix where there is one to set. Adds to
// `said` where it could not be removed.
bool ForgetPutBackCheck(const PanelProfile &profile, char *said, std::size_t size);
