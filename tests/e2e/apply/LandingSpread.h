#pragma once

#include "harness/PanelTouch.h"
#include "layout/ScreenArea.h"

#include <functional>
#include <initializer_list>
#include <optional>

// How far touches land from where the finger was, over a grid of points on
// a monitor.
struct LandingSpread {
    int worstPixels = 0;   // whole pixels off, on either axis
    double worstExact = 0; // from the touched point, to a fraction of a pixel
    bool allLanded = true; // false: some touch made no press (then said)
};

// Touches the centre of the pixel at each fraction `xs` across and `ys` down
// `area` with `touch`, which is given the point on screen and returns where
// the press landed.
LandingSpread SpreadOfLandings(const ScreenArea &area, std::initializer_list<double> xs,
                               std::initializer_list<double> ys,
                               const std::function<std::optional<Landing>(double, double)> &touch);
