#pragma once

#include "HelperLink.h"
#include "PanelFinding.h"
#include "calib/DataFileText.h"
#include "calib/MapFileText.h"
#include "job/MonitorLayout.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>
#include <optional>

// What a run of zelcal's whole job has: the display and where its endings
// show, the root part, the panel, the program and the calibrations. At file
// scope, as it is large: a static within a function would bring in the C++
// runtime's guard.
struct Run {
    Display *d;
    ScreenArea area; // where the endings show: the calibration area, as far as it is known
    HelperLink helper;
    int lock;
    int guard;          // the matrix's, on X
    bool matrixChanged; // zelcal set the panel's matrix, on X
    bool recovered;     // the root part put back a check that ended early
    PanelIdentity panel;
    const PanelProfile *profile;
    ApplyOptions options;
    std::optional<CalibData> confirmed;     // what the calibration is measured through
    std::optional<MapNumbers> confirmedMap; // the whole map confirmed, where that is the kind
    MappedMonitor monitor;
    char layout[1024];
};
extern Run run;

// The titles of the endings shown on the screen.
extern const char *const Kept;
extern const char *const Back;
extern const char *const Stays;
extern const char *const NotStarted;
extern const char *const NotKept; // the root part gone: what it wrote, its guard puts back

// The end: the root part told so, the matrix's guard let go.
[[noreturn]] void End(int status);

// One line, on standard error and, where there is a display and a
// `title`, on the screen, and the end with status 1. Before anything is
// shown, what the run changed is put back: the panel's matrix on X, and,
// by the root part, every file; where the root part could not, the line
// says so.
[[noreturn]] __attribute__((format(printf, 2, 3))) void Stop(const char *title, const char *format,
                                                             ...);
