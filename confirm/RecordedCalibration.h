#pragma once

#include "job/ApplyOptions.h"
#include "job/ApplyProblem.h"
#include "job/CalibrationSource.h"
#include "state/CalibrationRecord.h"

// The calibration of data file bytes the records hold, said to come from
// "`which`the data file" (which: "", "the confirmed calibration of "):
// none (the panel's whole range) for no file. False, with `problem`, for
// bytes that are no calibration.
bool CalibrationOfBytes(const ApplyOptions &options, const FileBytes &data, const char *which,
                        Calibration &calibration, ApplyProblem &problem);

// Whether two files of the calibration asked for hold the same one: for a
// data file, as SameCalibration tells; for the whole map, the same bytes.
bool SameCalibrationOf(const ApplyOptions &options, const FileBytes &a, const FileBytes &b);
