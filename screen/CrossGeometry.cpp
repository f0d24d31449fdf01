#include "CrossGeometry.h"

namespace {
constexpr double ArmLength = 10;
}

CrossArms CrossArmsFor(const PanelProfile &profile, int W, int H, int hosPointNum) {
    double DisplayW = W;
    double DisplayH = H;
    double px = DisplayW * profile.u[hosPointNum] / profile.PanelXmax;
    double py = DisplayH * profile.v[hosPointNum] / profile.PanelYmax;
    // The arm length is added before truncating, so the arms need not be
    // symmetric about the truncated centre.
    return {static_cast<int>(px - ArmLength),
            static_cast<int>(px + ArmLength),
            static_cast<int>(py),
            static_cast<int>(px),
            static_cast<int>(py - ArmLength),
            static_cast<int>(py + ArmLength)};
}
