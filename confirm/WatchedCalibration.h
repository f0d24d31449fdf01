#pragma once

#include "job/ApplyOptions.h"
#include "job/ApplyProblem.h"
#include "job/CalibrationSource.h"

#include <X11/Xlib.h>
#include <cstddef>

// What a watcher applies: never a calibration no touch confirmed. The data
// file's where it is the one confirmed (or where there is none and none was
// ever confirmed); the confirmed one where the data file holds a new one not
// yet checked; the one before, where a check ended before a touch did (as
// root, put back for good first; as a user, the matrix the check found set
// again where the check's kind had none before); nothing while a check
// runs, which has the panel then, nor where a data file is there and none
// was ever confirmed.
enum class WatchedChoice {
    Apply,   // `calibration` is it
    SetBack, // the matrix before an unfinished check is set again: nothing more
    Wait,    // a check runs
    Refused, // `problem` says why
};

// The kind of calibration whose check runs now, or nullptr: while one runs
// it has the panel, whichever kind a watcher applies.
const PanelProfile *RunningCheck();

// `note`, where not empty, says once what the watcher does instead of the
// data file's calibration.
WatchedChoice CalibrationToWatch(Display *d, const ApplyOptions &options, Calibration &calibration,
                                 ApplyProblem &problem, char *note, std::size_t size);

// The record a check keeps while it runs, and removes when it ends: a
// watcher hears of it to apply again then.
PathBuffer PendingRecordPathOf(const PanelProfile &profile);

// The record of the calibration confirmed, which a check that keeps one, or
// --adopt, writes: a watcher hears of it to apply it.
PathBuffer ConfirmedRecordPathOf(const PanelProfile &profile);
