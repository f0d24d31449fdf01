#include "TextSize.h"

namespace {

// Pixels a millimetre: no screen made is coarser than a stadium's or finer
// than a phone's.
constexpr double CoarsestDensity = 0.5;
constexpr double FinestDensity = 40.0;

bool Plausible(double density) {
    return density >= CoarsestDensity && density <= FinestDensity;
}

} // namespace

int ReadableTextPixels(const ScreenArea &area, const MonitorSize &monitor) {
    int pixels = area.height / UnknownSizeShare;
    if (monitor.millimetresWide > 0 && monitor.millimetresHigh > 0) {
        const double across = static_cast<double>(monitor.pixelsWide) / monitor.millimetresWide;
        const double down = static_cast<double>(monitor.pixelsHigh) / monitor.millimetresHigh;
        // Both ways alike, as pixels are square: a monitor that gives its
        // shape for its size (16 by 9) is off one way or both.
        if (Plausible(across) && Plausible(down) && across < 1.5 * down && down < 1.5 * across)
            pixels = static_cast<int>(TextMillimetres * (across + down) / 2 + 0.5);
    }
    if (pixels < SmallestTextPixels)
        pixels = SmallestTextPixels;
    if (pixels > area.height / 10)
        pixels = area.height / 10;
    return pixels > 1 ? pixels : 1;
}
