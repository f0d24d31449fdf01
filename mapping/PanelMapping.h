#pragma once

#include "CalibrationMatrix.h"
#include "input/InputDevice.h"
#include "layout/AreaQuery.h"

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
