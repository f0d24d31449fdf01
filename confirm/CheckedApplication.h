#pragma once

#include "check/CheckVerdict.h"
#include "check/TouchCheck.h"
#include "job/ApplyOptions.h"
#include "job/ApplyProblem.h"
#include "state/CalibrationRecord.h"
#include "udev/UdevApplication.h"

#include <X11/Xlib.h>
#include <cstddef>

// A new calibration is kept only once a touch confirms it. Until then it
// lives where a restart forgets it (the X server's matrix; a rule in
// /run/udev/rules.d), and a record holds all it takes to put the previous
// one back, after a crash too: the data file before, what kept the
// calibration across a restart before, and the panel's matrix before.

// What a check is about: the calibration applied, and where.
struct CheckedCalibration {
    PendingCalibration pending;
    ScreenArea area; // where the check shows its target
    int panel;       // the device whose touches count; -1 for any touch device
    bool replug;     // no udev daemon added the panel again: the user replugs it
    UdevPlan plan;   // --udev: the rule
};

// Applies the data file's new calibration (`now`, the data file's bytes)
// for a check, the previous being `previous`: records it as pending, then
// puts it in effect, as the X server's matrix or a rule in /run. With
// `resumed`, what `calibration` holds already is what a check that ended
// early recorded. False, with `problem`, where it could not: nothing is
// changed then, or the previous calibration is back.
bool BeginCheckedCalibration(Display *d, const ApplyOptions &options, const FileBytes &previous,
                             const FileBytes &now, bool resumed, CheckedCalibration &calibration,
                             ApplyProblem &problem);

// Keeps it, for good: the xorg.conf.d file the configuration is printed as,
// or the rule moved to /etc; the data file recorded as confirmed, the record
// of the check gone. Says what it wrote in `said`; false where anything
// failed, the previous calibration being back then.
bool KeepCheckedCalibration(Display *d, const ApplyOptions &options,
                            CheckedCalibration &calibration, char *said, std::size_t size);

// Where the check failed: the previous calibration back, and in `said` why
// and what it did, with, for a rule, what may have overridden it.
void RefuseCheckedCalibration(Display *d, const ApplyOptions &options,
                              CheckedCalibration &calibration, const CheckOutcome &outcome,
                              char *said, std::size_t size);

// What a check starts from.
struct CheckStart {
    int lock;            // held to the end; -1 where this user may keep no records
    bool mayKeep;        // root's: the records may be written
    bool resumed;        // with --check: a check that ended early, checked again
    FileBytes confirmed; // the data file as last confirmed
    FileBytes now;       // the data file as it is
    char note[4096];     // what was put back first, where anything was
};

// Takes the lock of the program's calibration, puts back what a check that
// ended early left (with --check, takes it to check again), reads the data
// file and its record, which starts with the data file where there is none.
// False, with `problem`, where a check runs, the records cannot be kept or
// read, or anything could not be put back.
bool StartChecking(Display *d, const ApplyOptions &options, CheckStart &start,
                   CheckedCalibration &calibration, ApplyProblem &problem);

// The check of it: its area, crosses, countdown and the touches that count.
CheckSetup CheckSetupOf(const ApplyOptions &options, const CheckedCalibration &calibration);

// A process of its own that outlives the caller, to put the previous
// calibration back where the caller is killed outright (SIGKILL) before the
// check ended: it waits for the descriptor returned to close, which the
// caller's end closes, then for the lock, and puts back whatever record of
// a check is still there. -1 where none could be made (the record still
// puts it back at the next run).
int GuardCheck(const ApplyOptions &options, int lock);

// The check's text from the settings file, where it has one.
void ReadCheckText();

// The whole of a one-shot zelcal-apply PROGRAM, on X or with --udev, and of
// zelcal-apply --check PROGRAM: a calibration that is the one last
// confirmed (or the first one ever seen) is applied as it is; a new one is
// checked, then kept or the previous one put back; a check that ended early
// is put back first (or, with --check, checked again). Ends the program:
// status 0 where the calibration in effect is one a touch confirmed, 1 where
// the previous one came back or anything stood in the way.
[[noreturn]] void ApplyChecked(const ApplyOptions &options, bool standardOutputOpen);
