#pragma once

#include "job/ApplyOptions.h"
#include "job/ApplyProblem.h"
#include "job/CalibrationSource.h"
#include "state/CalibrationRecord.h"
#include "udev/UdevRule.h"

#include <cstddef>

// What keeps a calibration across a restart, for good: the xorg.conf.d
// file on X, the rule in /etc/udev/rules.d for udev.

// Where the program's is.
const char *KeptPathOf(const PanelProfile &profile, Stack stack, char *path, std::size_t size);

// That text written atomically as the program's xorg.conf.d file, its
// folder made where it is not there. 0 or an errno.
int WriteKeptConfiguration(const PanelProfile &profile, const char *text, std::size_t length);

// The rule of `plan` written into /etc, and the program's in /run gone.
// 0 or an errno.
int WriteKeptRule(const ApplyOptions &options, const UdevPlan &plan);

// One panel, one kept calibration: the kept file of every other kind of
// calibration (each program's, the whole map) for the same panel as this
// one's (on `stack`) removed, and that
// program's confirmed calibration forgotten with it, so that neither a
// restart nor its watcher brings it back. Says in `said` what it removed
// or could not ("" for nothing); false where one could not be removed.
bool TakeOthersOutOfEffect(const PanelProfile &profile, Stack stack, char *said, std::size_t size);

// The rule of `plan` kept, as WriteKeptRule, the other programs' taken out
// of effect, and the panel added again to take it;
// said in one line that begins with `said`. Frees the plan. False where
// anything stood in the way, or the panel has not the new matrix.
bool KeepRuleNow(const ApplyOptions &options, UdevPlan &plan, const char *said);
