#pragma once

#include "calib/CalibrationRange.h"

// Whether a run of the calibration screen could write `range`: its two
// touches anywhere in their quarters (see AcceptanceRegion.h) of a `width`
// by `height` area, measured through `current` (the calibration in effect
// that it composes with; nullptr for none), as ComputeCalibration computes
// them. What a caller says a run wrote is taken only where one could have.
bool ProgramCouldWrite(const PanelProfile &profile, int width, int height,
                       const CalibrationRange *current, const CalibrationRange &range);
