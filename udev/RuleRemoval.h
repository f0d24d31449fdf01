#pragma once

#include "job/ApplyOptions.h"

// zelcal-apply --udev --remove: removes the program's rules and, where a
// udev daemon runs, has the panel added again for libinput to drop its
// matrix now; says in one line what is so. Ends the program: status 0, or 1
// where the rule cannot be removed. Needs no display.
[[noreturn]] void RemoveUdevRule(const ApplyOptions &options, bool standardOutputOpen);
