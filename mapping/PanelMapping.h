#pragma once

#include "CalibrationMatrix.h"
#include "input/InputDevice.h"
#include "layout/AreaQuery.h"

#include <optional>

// The one matrix zelcal-apply sets for a panel: its area placed on the
// screen, the calibration in the area's normalised coordinates, and the
// orientation of the area's monitor (RandR's rotation and reflection bits).
TransformationMatrix PanelMatrix(const CalibrationPlace &place, unsigned rotation,
                                 const TransformationMatrix &calibration);

// The panel the touches of a calibration come through, as far as it can be
// told: the device zelcal-apply recorded (`recordedId`, -1 for none) where
// it is still a panel, else the only panel. -1 where none can be told.
int MeasuredPanel(const InputDevice *devices, int count, int recordedId);

// Whether the device holds `matrix` as its transformation matrix, as the
// server holds it: in single precision.
bool HoldsMatrix(const InputDevice &device, const TransformationMatrix &matrix);

// A matrix property's nine floats as a matrix.
TransformationMatrix MatrixOfFloats(const float (&values)[9]);

// Whether a matrix property holds the identity, as libinput's calibration
// does where nothing set one.
bool HoldsIdentity(const float (&values)[9]);

// The whole mapping a touch of the device goes through on X: the
// calibration xf86-input-libinput applies first, where the device has one
// (from udev's LIBINPUT_CALIBRATION_MATRIX, say), then the server's matrix.
TransformationMatrix MappingInEffect(const InputDevice &device);

// The server's matrix that makes the device's whole mapping `total`: the
// total after the inverse of libinput's own calibration, which the driver
// applies first. Empty where that calibration has no inverse.
std::optional<TransformationMatrix> ServerMatrixFor(const InputDevice &device,
                                                    const TransformationMatrix &total);

// Whether `actual` puts every point of the area within a pixel, in x and in
// y, of where `assumed` puts it: the same mapping as far as a touch can
// tell. Both map the panel's normalised readings to the screen's
// normalised coordinates, as PanelMatrix does for `place`.
bool LandsAlike(const CalibrationPlace &place, const TransformationMatrix &assumed,
                const TransformationMatrix &actual);
