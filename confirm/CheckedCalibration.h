#pragma once

#include "layout/ScreenArea.h"
#include "state/CalibrationRecord.h"
#include "udev/UdevApplication.h"

// A new calibration is kept only once a touch confirms it. Until then it
// lives where a restart forgets it (the X server's matrix; a rule in
// /run/udev/rules.d), and a record holds all it takes to put the previous
// one back, after a crash too: the data file before, what kept the
// calibration across a restart before, and the panel's matrix before.

// What a check is about: the calibration applied, and where.
struct CheckedCalibration {
    PendingCalibration pending;
    ScreenArea area; // where the check shows its crosses
    int panel;       // the device whose touches count; -1 for any touch device
    bool replug;     // no udev daemon added the panel again: the user replugs it
    UdevPlan plan;   // --udev: the rule
};
