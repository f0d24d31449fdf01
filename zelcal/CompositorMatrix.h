#pragma once

#include "job/CalibrationSource.h"
#include "mapping/LibinputMatrixText.h"

#include <cstddef>

// Under a compositor that takes the panel's matrix at run time (sway: its
// input's calibration_matrix, through swaymsg as the session's user), each
// rule the root part puts in effect has its matrix set there too, at once,
// so that the calibration and its check run on it with no replug; the rule
// still keeps it for every session and compositor. What sway had is set
// back the same way where the run ends before a kept check, and by a guard
// of its own (see job/GuardProcess.h) where zelcal is killed.

// What the check's screen says where the user is to plug the panel in
// again for the new rule to take effect.
extern const char *const ReplugWords;

// The matrix of the rule for `calibration`, as libinput takes it: made for
// the session's compositor, as the root part makes the rule.
bool RuleMatrixText(const Calibration &calibration, char (&text)[LibinputMatrixSize]);

// Asks the compositor, once the panel's monitor is known, whether it takes
// the panel's matrix at run time, and notes the one it has. Not where the
// matrix it has is of its own, neither udev's nor that of
// `confirmedCalibration` (the calibration last confirmed): set in its
// configuration, it would replace the rule's at its next start, and the
// check is to miss and name it.
void NoteCompositorMatrix(const Calibration &confirmedCalibration);

// After the step that put `calibration`'s rule in effect, answered `answer`: the
// matrix set in the compositor at once where it takes it, and false; else
// whether the user is to plug the panel in again ("1": no udev daemon
// takes the rule now), said on the terminal once in a run.
bool ReplugFor(const char *answer, const Calibration &calibration);

// What the compositor had before, set back where zelcal changed it; false,
// with `problem`, where it could not be.
bool PutCompositorMatrixBack(char *problem, std::size_t size);

// The new calibration kept: the compositor keeps what it has now.
void KeepCompositorMatrix();
