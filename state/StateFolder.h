#pragma once

#include "CalibrationRecord.h"

// The check's records, in a folder of the system's own (/var/lib/zelcal):
// PROGRAM.confirmed, the data file as last confirmed by a touch;
// PROGRAM.pending, a calibration in effect that no touch has confirmed yet;
// and locks/PROGRAM.lock, which whoever changes them or runs a check holds,
// in a folder no one but root may enter. The folder is root's and no one
// else may write it: it is refused where it is a link or may be written by
// others, and the records in it are never links either.

// Reads the record; 0, ENOENT where there is none, or another errno (a
// record that is broken reads as EINVAL).
int ReadPendingCalibration(const char *program, PendingCalibration &pending);
int ReadConfirmedData(const char *program, FileBytes &data);

// Replaces the record whole; 0 or an errno. The lock must be held, and the
// pending record names this process as the one whose check it is.
int WritePendingCalibration(const char *program, const PendingCalibration &pending);
int WriteConfirmedData(const char *program, const FileBytes &data);

// Forgets the calibration last confirmed, as if none ever was; 0, or an
// errno (ENOENT is none). The lock must be held.
int ForgetConfirmedData(const char *program);

// Removes the pending record; 0, or an errno (ENOENT is none).
int RemovePendingCalibration(const char *program);

// Whether the folder is as it must be: a folder, not a link, root's or this
// user's, written by no one else. 0 or an errno.
int SafeStateFolder();

// Where the records are, for the messages that name them.
const char *StateFolderPath();
