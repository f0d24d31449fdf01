#pragma once

#include "calib/CalibrationRange.h"
#include "profile/PanelProfile.h"

#include <optional>

// The X server's coordinate transformation matrix, row by row, as the input
// device property and the configuration option hold it. It works on
// normalised device coordinates: the server divides a raw reading r by the
// device's range (r / (max + 1) for a device reporting 0 to max), applies the
// matrix, and multiplies by the screen's size.
struct TransformationMatrix {
    double m[9];
};

// The matrix under which a raw x reading r arrives at
// (r - minx) * W / (maxx - minx), and likewise in y, on a device that reports
// its raw range as 0 to PanelXmax and 0 to PanelYmax. Without a calibration
// (`range` nullptr), at r * W / PanelXmax and r * H / PanelYmax. Empty when
// the range is empty in x or in y: no matrix maps through it.
std::optional<TransformationMatrix> MatrixForCalibration(const PanelProfile &profile,
                                                         const CalibrationRange *range);

// The driver's own mapping, with no calibration at all.
TransformationMatrix IdentityMatrix();
