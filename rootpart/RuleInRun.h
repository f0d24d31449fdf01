#pragma once

#include "job/ApplyProblem.h"
#include "state/DataFileBytes.h"
#include "udev/UdevRule.h"

// The udev rule of a calibration, for the panel and the monitor the steps
// gave, under a Wayland compositor.

// The rule for the calibration of `data` on the monitor of the place step.
bool PlanRule(const FileBytes &data, UdevPlan &plan, ApplyProblem &problem);

// The rule of `data` in /run, and the panel added again where a udev daemon
// runs; the answer says whether the user is to plug it in again ("ok 1").
// Nothing is written where the rule kept in /etc is this one already and
// `unlessKept`. False, answered, where it cannot take effect.
bool PutRuleInRun(const FileBytes &data, const char *what, bool unlessKept);
