#pragma once

#include "PanelFinding.h"
#include "job/ApplyOptions.h"
#include "profile/PanelProfile.h"

// The program the root part would choose for `panel`, as far as the
// session's user can tell before root is asked: the one named; else, by the
// root part's own rule (job/ProgramChoice) without the panel's raw range,
// which only root may read from its kernel node, the one whose data file
// alone holds a calibration, else the finest. `sure` is false where the
// panel has a kernel node, whose range may choose another.
const PanelProfile &ProgramAsUser(const ApplyOptions &options, const PanelIdentity &panel,
                                  bool &sure);
