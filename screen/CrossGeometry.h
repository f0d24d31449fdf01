#pragma once

#include "profile/PanelProfile.h"

// End points of the two arms of a calibration cross, in screen pixels.
struct CrossArms {
    int horizontalX1, horizontalX2, horizontalY;
    int verticalX, verticalY1, verticalY2;
};

// The cross for calibration point hosPointNum (0 top-left, 1 bottom-right)
// on a W by H screen: the profile's cross position, scaled from panel units.
CrossArms CrossArmsFor(const PanelProfile &profile, int W, int H, int hosPointNum);
