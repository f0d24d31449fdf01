#pragma once

#include "steps/StepLine.h"

// panel: a panel the kernel has, where a node is given; the program that
// fits it, or the one asked for; the lock; what a check that ended early
// left put back; the calibration confirmed, which the user's part measures
// through. False, answered, where any of it cannot be.
bool Identify(const Step &step);
