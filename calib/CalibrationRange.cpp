#include "CalibrationRange.h"

#include <climits>
#include <cmath>

int TruncateToInt(double value) {
    // Inside these bounds the conversion itself truncates toward zero.
    if (value >= 2147483648.0)
        return INT_MAX;
    if (value <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(value);
}

CalibrationRange ComputeCalibration(const PanelProfile &profile, int W, int H, int minx, int maxx,
                                    int miny, int maxy, const CalibrationRange *current) {
    // The order of the operations is part of the result: it decides the last
    // bits of each value and so which way a truncation falls.
    double dminx = minx * profile.PanelXmax / W;
    double dmaxx = maxx * profile.PanelXmax / W;
    double dminy = miny * profile.PanelYmax / H;
    double dmaxy = maxy * profile.PanelYmax / H;

    if (current) {
        double ddminx = current->minx;
        double ddmaxx = current->maxx;
        double ddminy = current->miny;
        double ddmaxy = current->maxy;
        dminx = (ddmaxx - ddminx) * dminx / profile.PanelXmax + ddminx;
        dmaxx = (ddmaxx - ddminx) * dmaxx / profile.PanelXmax + ddminx;
        dminy = (ddmaxy - ddminy) * dminy / profile.PanelYmax + ddminy;
        dmaxy = (ddmaxy - ddminy) * dmaxy / profile.PanelYmax + ddminy;
    }

    double qx = (dmaxx - dminx) * profile.Posoffset / (profile.u[1] - profile.u[0]);
    double qy = (dmaxy - dminy) * profile.Posoffset / (profile.v[1] - profile.v[0]);
    double dddminx = dminx - qx;
    double dddmaxx = dmaxx + qx;
    double dddminy = dminy - qy;
    double dddmaxy = dmaxy + qy;

    CalibrationRange range{TruncateToInt(dddminx), TruncateToInt(dddmaxx), TruncateToInt(dddminy),
                           TruncateToInt(dddmaxy)};
    // Only the outer bound of each edge is limited; an inverted panel may
    // legitimately have its minimum above its maximum.
    if (range.minx < 0)
        range.minx = 0;
    if (range.maxx > profile.PanelXmax)
        range.maxx = static_cast<int>(profile.PanelXmax);
    if (range.miny < 0)
        range.miny = 0;
    if (range.maxy > profile.PanelYmax)
        range.maxy = static_cast<int>(profile.PanelYmax);
    return range;
}

bool RangeTooNarrow(const PanelProfile &profile, const CalibrationRange &range) {
    // In double: the width of a range read from a file may not fit an int.
    double width = std::fabs(double(range.maxx) - range.minx);
    double height = std::fabs(double(range.maxy) - range.miny);
    return width < (profile.PanelXmax + 1) / 8 || height < (profile.PanelYmax + 1) / 8;
}
