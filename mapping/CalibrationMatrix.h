#pragma once

#include "calib/CalibrationRange.h"
#include "calib/MapFileText.h"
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

// The matrix of a calibration of the whole map, and a matrix's numbers as
// its file holds them.
TransformationMatrix MapMatrix(const MapNumbers &numbers);
MapNumbers NumbersOf(const TransformationMatrix &matrix);

// The driver's own mapping, with no calibration at all.
TransformationMatrix IdentityMatrix();

// The product a · b: b applied first.
TransformationMatrix Multiply(const TransformationMatrix &a, const TransformationMatrix &b);

// The panel's native axes turned to a monitor's orientation: RandR's
// rotation and reflection bits of its CRTC (RR_Rotate_0 ... RR_Rotate_270,
// RR_Reflect_X, RR_Reflect_Y). The rotation turns the picture, the
// reflection then mirrors the turned picture, as the X server scans it out;
// the same matrix `xinput map-to-output` puts on a monitor of the whole
// screen.
TransformationMatrix OrientationMatrix(unsigned rotation);

// Places the area of a screen, in the screen's normalised coordinates: its
// position and size as fractions of the screen's.
TransformationMatrix PlacementMatrix(int x, int y, int width, int height, int screenWidth,
                                     int screenHeight);

// The one matrix that maps the panel onto its area and calibrates it: the
// placement of the area, the calibration in the area's normalised
// coordinates, the orientation of its monitor.
TransformationMatrix ComposedMatrix(const TransformationMatrix &placement,
                                    const TransformationMatrix &calibration,
                                    const TransformationMatrix &orientation);

// The inverse of an affine matrix (last row 0 0 1), such as an
// orientation's; the identity for one that has none.
TransformationMatrix Inverse(const TransformationMatrix &matrix);

// Whether an affine matrix has an inverse: it maps no area onto a line.
bool Invertible(const TransformationMatrix &matrix);

// The calibration, made in a turned monitor's normalised coordinates,
// expressed in the panel's own normalised, unturned ones: where a Wayland
// compositor calibrates a panel (libinput's matrix) before it turns the
// touch with the output, O⁻¹ · C · O.
TransformationMatrix InPanelFrame(const TransformationMatrix &calibration,
                                  const TransformationMatrix &orientation);

// "normal", "left", "inverted" or "right", as xrandr names them, and the
// reflection, if any: "left, reflected in x".
void OrientationName(unsigned rotation, char *text, unsigned size);
