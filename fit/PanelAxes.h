#pragma once

#include "mapping/CalibrationMatrix.h"

// How a panel's axes lie against its screen's, read from a calibration in
// the area's normalised coordinates (as zelcal-apply composes it after the
// monitor's turn): whether the panel's x runs along the screen's x or its
// y, and which way each runs.
struct PanelAxes {
    bool swapped;        // the panel's x runs up and down the screen, its y across
    bool reversedAcross; // what runs across the screen runs right to left
    bool reversedUpDown; // what runs up and down runs bottom to top
};
PanelAxes AxesOf(const TransformationMatrix &calibration);

// In words a person knows, "" for a panel whose axes lie as the screen's:
// "the touch panel was mirrored left to right", "... turned a quarter
// round", "... had its axes swapped".
const char *AxesWords(const PanelAxes &axes);
