#pragma once

#include "job/KernelAxisRange.h"
#include "profile/PanelProfile.h"

// Which calibration program fits the panel, where none is named: the one
// whose raw range the panel reports (0 to 1023 in both axes: a 10-bit
// panel, zelcalpu's), else the finest (zelcals). Where the panel's range
// cannot be read (a serial panel's driver, which reports its own), the
// program whose data file holds a calibration, where only one's does; else
// the finest. `calibrated[i]` tells of PanelProfiles[i]'s data file.
const PanelProfile &FittingProgram(const KernelAxisRange *range, const bool *calibrated);
