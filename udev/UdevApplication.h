#pragma once

#include "UdevRule.h"

#include <X11/Xlib.h>

// zelcal-apply --udev on a display: the rule for the monitor the panel is
// mapped onto there.

// Makes the rule for `calibration` on `d`; false, with `problem`, where
// anything stands in the way (no panel, no such monitor, a name that cannot
// stand in a rule).
bool PlanUdevRule(Display *d, const ApplyOptions &options, const Calibration &calibration,
                  UdevPlan &plan, ApplyProblem &problem);

// Records the rule's monitor on the server, where the plan says to.
void RecordUdevMonitor(Display *d, const UdevPlan &plan);

// zelcal-apply --udev --print-config: the rule printed. Ends the program:
// status 0, or 1 and one line where anything stands in the way.
[[noreturn]] void PrintUdevRule(Display *d, const ApplyOptions &options,
                                const Calibration &calibration, bool standardOutputOpen);
