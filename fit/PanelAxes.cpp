#include "PanelAxes.h"
#include "text/Translation.h"

#include <cmath>

PanelAxes AxesOf(const TransformationMatrix &calibration) {
    const double *m = calibration.m;
    PanelAxes axes{};
    // Which reading moves the screen's x the more: the panel's x, or its y.
    axes.swapped = std::fabs(m[1]) + std::fabs(m[3]) > std::fabs(m[0]) + std::fabs(m[4]);
    axes.reversedAcross = (axes.swapped ? m[1] : m[0]) < 0;
    axes.reversedUpDown = (axes.swapped ? m[3] : m[4]) < 0;
    return axes;
}

const char *AxesWords(const PanelAxes &axes) {
    const bool across = axes.reversedAcross, upDown = axes.reversedUpDown;
    if (!axes.swapped) {
        if (across && upDown)
            return _("the touch panel was upside down (turned half round)");
        if (across)
            return _("the touch panel was mirrored left to right");
        if (upDown)
            return _("the touch panel was mirrored top to bottom");
        return "";
    }
    // A swap with one axis reversed is a turn by a quarter; with both, or
    // neither, a mirror along a diagonal.
    if (across != upDown)
        return _("the touch panel was turned a quarter round");
    if (across)
        return _("the touch panel had its axes swapped and both reversed");
    return _("the touch panel had its axes swapped (across read as up and down)");
}
