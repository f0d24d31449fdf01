#pragma once

#include "JobRun.h"
#include "job/CalibrationSource.h"

#include <optional>

// The calibration, measured by zelcal itself on the session's display.

// The calibration of data file contents, or of the whole map's numbers
// (none: uncalibrated), as zelcal-apply makes it.
Calibration CalibrationOf(const std::optional<CalibData> &data);
Calibration MapCalibrationOf(const std::optional<MapNumbers> &map);

// The calibration confirmed, of the kind the root part chose.
Calibration ConfirmedCalibration();

// On X: the panel's matrix for `calibration` (or for `data`), set by zelcal
// itself, as any client of the display may; nothing under a Wayland
// compositor, whose rule the root part writes.
void SetMatrixFor(const Calibration &calibration);
void SetMatrix(const std::optional<CalibData> &data);

// The calibration screen, as the programs show it, measured through the
// calibration confirmed, and the data file it makes, as they make it: the
// same touches give the same numbers. The e key, or a mapping other than
// the one assumed, stops the run with everything as it was.
CalibData Calibrate();
