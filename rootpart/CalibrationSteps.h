#pragma once

#include "steps/StepLine.h"

// The steps that put a calibration in effect where a restart forgets it,
// each after the record of what to put back: false, answered, where one
// could not be taken, and then nothing it would have changed is.

// assume: the record of what to put back, then the calibration confirmed
// in effect (under udev; on X the user's part sets the matrix itself).
bool Assume();

// write: the numbers the programs could have written, as they write them.
bool Write(const Step &step);

// begin: the new calibration in effect, under udev.
bool Begin();

// refuse, and end: the previous calibration back, where anything of a
// check is left, said how.
bool Refuse();
