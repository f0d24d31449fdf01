#pragma once

#include "layout/ScreenArea.h"

// The calibration programs' area, found once at start-up by `main`: the
// drawing, the acceptance of touches and the conversion to panel units take
// W and H from it, and positions relative to its origin.
extern ScreenArea calibrationArea;
