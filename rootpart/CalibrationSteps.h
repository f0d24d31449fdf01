#pragma once

#include "steps/StepLine.h"

// The steps that put a calibration in effect where a restart forgets it,
// each after the record of what to put back: false, answered, where one
// could not be taken, and then nothing it would have changed is.

// assume: the record of what to put back, then the calibration confirmed
// in effect (under udev; on X the user's part sets the matrix itself).
bool Assume();

// write: the numbers a program's run could have written, as it writes them
// (flag 1, a range its touches in their quarters give, composed with the
// calibration confirmed), or the whole map fitted from the panel's touches.
bool Write(const Step &step);

// begin: the new calibration in effect, under udev; the check's countdown,
// and, where the panel's touches can be read, the check as they report it.
bool Begin(const Step &step);

// refuse, and end: the previous calibration back, where anything of a
// check is left, said how.
bool Refuse();
