#pragma once

#include "layout/ScreenArea.h"

// How big zelcal's own screens write, in the font's pixel size (its em):
// 6 mm on the monitor, where capitals stand about 4.4 mm high, which a
// person reads at arm's length on a 7-inch panel as on a 24-inch monitor.
constexpr double TextMillimetres = 6.0;

// Never smaller than this where the size comes from the monitor's
// millimetres or from the area alone: a screen of few pixels, or one
// whose millimetres say it is huge, still writes legibly.
constexpr int SmallestTextPixels = 16;

// Where the monitor's size is not known (its millimetres 0, or so far off
// its pixels that no monitor is so dense or so coarse), the text takes this
// share of the area's height: 32 pixels on 768, 20 on 480.
constexpr int UnknownSizeShare = 24;

// A monitor's size, in pixels and in millimetres (0 where not known).
struct MonitorSize {
    int pixelsWide, pixelsHigh;
    int millimetresWide, millimetresHigh;
};

// The pixel size for text on `area`, which `monitor` shows: TextMillimetres
// at the monitor's density, at least SmallestTextPixels, and at most a
// tenth of the area's height, which wins on an area too small for both.
int ReadableTextPixels(const ScreenArea &area, const MonitorSize &monitor);
