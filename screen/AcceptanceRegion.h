#pragma once

// Whether a touch at (x, y) on a W by H screen counts as calibration point
// hosPointNum: point 0 in the top-left quarter, point 1 in the bottom-right
// one, both bounds inclusive.
bool TouchAccepted(int hosPointNum, int W, int H, int x, int y);
