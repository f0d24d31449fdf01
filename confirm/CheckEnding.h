#pragma once

#include "CheckedCalibration.h"
#include "check/CheckVerdict.h"
#include "job/ApplyOptions.h"

#include <X11/Xlib.h>
#include <cstddef>

// The two ends of a check.

// Keeps it, for good: the xorg.conf.d file the configuration is printed as,
// or the rule moved to /etc, and any other program's kept calibration of
// the same panel taken out of effect; the data file recorded as confirmed,
// the record of the check gone. Says what it wrote in `said`; false where
// anything failed, the previous calibration being back then.
bool KeepCheckedCalibration(Display *d, const ApplyOptions &options,
                            CheckedCalibration &calibration, char *said, std::size_t size);

// Where the check failed: the previous calibration back, and in `said` why
// and what it did, with, for a rule, what may have overridden it.
void RefuseCheckedCalibration(Display *d, const ApplyOptions &options,
                              CheckedCalibration &calibration, const CheckOutcome &outcome,
                              char *said, std::size_t size);

// Where a check of a rule finds its rule in /run gone when it ends
// (zelcal-apply --udev --remove took it, with the kept one, while the check
// ran): nothing is kept, whatever the touches said, and no rule put back,
// the removal standing; the data file and the record of the calibration
// confirmed as they were before the check. Says so in `said`; false, and
// nothing done, where the rule is still there or the check is of no rule.
bool EndWithoutItsRule(Display *d, const ApplyOptions &options, CheckedCalibration &calibration,
                       char *said, std::size_t size);
