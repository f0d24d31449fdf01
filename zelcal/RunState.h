#pragma once

#include "EndingWords.h"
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
    int guard;               // the matrix's, on X
    int kwinGuard;           // KDE's settings', while the check has changed them
    bool matrixChanged;      // zelcal set the panel's matrix, on X
    bool recovered;          // the root part put back a check that ended early
    bool hasRecoveredMatrix; // and that check found the panel with this matrix
    float recoveredMatrix[9];
    PlainWords plain; // what an ending says on the screen, where set: else its line
    PanelIdentity panel;
    const PanelProfile *profile;
    ApplyOptions options;
    std::optional<CalibData> confirmed;     // what the calibration is measured through
    std::optional<MapNumbers> confirmedMap; // the whole map confirmed, where that is the kind
    MappedMonitor monitor;
    char layout[1024];
};
extern Run run;
