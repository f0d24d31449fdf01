#pragma once

#include "input/InputDevice.h"
#include "job/ApplyProblem.h"
#include "job/CalibrationSource.h"
#include "job/MonitorLayout.h"

#include <cstdio>

// The configuration that keeps `calibration` for `panel` on `monitor`
// (described by `layout`) across the X server's restarts, as --print-config
// prints it: the one matrix for the monitor and the calibration, undoing
// libinput's own calibration of the panel where the device has one. Made
// from numbers and the panel's name alone, needing no display. False, with
// `problem`, where the name cannot stand in the file or libinput's own
// calibration cannot be undone.
bool WriteKeptXorgConfig(std::FILE *out, const InputDevice &panel, const Calibration &calibration,
                         const MappedMonitor &monitor, const char *layout, ApplyProblem &problem);

// The server's matrix for it.
bool KeptServerMatrix(const InputDevice &panel, const Calibration &calibration,
                      const MappedMonitor &monitor, TransformationMatrix &matrix,
                      ApplyProblem &problem);
