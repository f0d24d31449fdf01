#pragma once

#include "job/ApplyOptions.h"

// A process of its own that outlives the caller, to put the previous
// calibration back where the caller is killed outright (SIGKILL) before the
// check ended: it waits for the descriptor returned to close, which the
// caller's end closes, then for the lock, and puts back whatever record of
// a check is still there. -1 where none could be made (the record still
// puts it back at the next run).
int GuardCheck(const ApplyOptions &options, int lock);
