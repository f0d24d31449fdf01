#include "AcceptanceRegion.h"

bool TouchAccepted(int hosPointNum, int W, int H, int x, int y) {
    if (hosPointNum == 0)
        return x <= W / 4 && y <= H / 4;
    // Three times the truncated quarter, not three quarters truncated: on a
    // 1026-pixel screen the bound is 768, not 769.
    return x >= 3 * (W / 4) && y >= 3 * (H / 4);
}
