#pragma once

#include "CheckedCalibration.h"
#include "job/ApplyOptions.h"
#include "job/ApplyProblem.h"

#include <X11/Xlib.h>

// What a check starts from.
struct CheckStart {
    int lock;            // held to the end; -1 where this user may keep no records
    bool mayKeep;        // root's: the records may be written
    bool resumed;        // with --check: a check that ended early, checked again
    FileBytes confirmed; // the data file as last confirmed; none where none ever was
    bool recorded;       // a calibration was ever confirmed here
    FileBytes now;       // the data file as it is
    char note[4096];     // what was put back first, where anything was
};

// Takes the lock of the program's calibration, puts back what a check that
// ended early left (with --check, takes it to check again), reads the data
// file and its record. False, with `problem`, where a check runs, the
// records cannot be kept or read, or anything could not be put back.
bool StartChecking(Display *d, const ApplyOptions &options, CheckStart &start,
                   CheckedCalibration &calibration, ApplyProblem &problem);
