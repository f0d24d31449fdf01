/*
 * Runs a touch callback over a grid of pixels and keeps the largest miss, stopping at the first
 * touch without a press.
 */
#include "LandingSpread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

LandingSpread SpreadOfLandings(const ScreenArea &area, std::initializer_list<double> xs,
                               std::initializer_list<double> ys,
                               const std::function<std::optional<Landing>(double, double)> &touch) {
    LandingSpread spread;
    for (double fx : xs) {
        for (double fy : ys) {
            // Truncation picks the pixel: 0.5 of 1024 is 512. A fraction must stay below 1, or the
            // pixel lies past the area.
            const int px = area.x + static_cast<int>(fx * area.width);
            const int py = area.y + static_cast<int>(fy * area.height);
            const std::optional<Landing> landed = touch(px + 0.5, py + 0.5);
            if (!landed) {
                std::printf("  no press at %d, %d\n", px, py);
                spread.allLanded = false;
                return spread;
            }
            spread.worstExact = std::max({spread.worstExact, std::fabs(landed->x - (px + 0.5)),
                                          std::fabs(landed->y - (py + 0.5))});
            // Flooring compares pixels, so landing at 512.9 for pixel 512 is 0 off here but 0.4 in
            // worstExact.
            const int dx = std::abs(static_cast<int>(std::floor(landed->x)) - px);
            const int dy = std::abs(static_cast<int>(std::floor(landed->y)) - py);
            spread.worstPixels = std::max({spread.worstPixels, dx, dy});
        }
    }
    return spread;
}
