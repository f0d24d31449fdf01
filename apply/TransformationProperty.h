#pragma once

#include "mapping/CalibrationMatrix.h"

#include <X11/Xlib.h>

// Whether the device has the server's standard coordinate transformation
// matrix property, nine single-precision floats.
bool HasTransformationMatrix(Display *d, int deviceId);

// Sets it; the server applies it to every event from then on.
void SetTransformationMatrix(Display *d, int deviceId, const TransformationMatrix &matrix);
