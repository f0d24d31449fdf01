#pragma once

#include "ApplyProblem.h"
#include "job/ApplyOptions.h"
#include "layout/AreaQuery.h"

#include <cstddef>

// The monitor a panel is mapped onto, as RandR tells of it.
struct MappedMonitor {
    CalibrationPlace place;
    unsigned rotation; // RandR's rotation and reflection bits of its CRTC
};

// The monitor the panel is mapped onto: the calibration programs' area, by
// the same rule and the same record, or the one --output names. `layout`
// says which and why, for --verbose and the configuration's comment. Where
// there is no such monitor, or the rule refuses, `problem` says so, listing
// the candidates (and the outputs, for a name not found).
bool MonitorOfPanel(const ScreenLayout &screen, const ApplyOptions &options, MappedMonitor &monitor,
                    char *layout, std::size_t size, ApplyProblem &problem);

// Says which monitor and why, as MonitorOfPanel does: `asked` where the
// user named it (--output).
void DescribeMonitor(const MappedMonitor &monitor, bool asked, char *layout, std::size_t size);

// Whether `place` is to be recorded as the program's monitor: the one the
// user chose with --output, or the first mapping where nothing is recorded.
// A fallback, used while the recorded monitor is away, is not: the record
// keeps the user's choice for when it comes back.
bool MonitorToRecord(const ScreenLayout &screen, const ApplyOptions &options,
                     const CalibrationPlace &place);
