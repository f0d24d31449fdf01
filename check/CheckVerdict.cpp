/*
 * Picks the point a check touch should aim at, judges how far the touch landed from it, and words
 * the outcome. The verdict keeps the offset from target to touch, which the message later turns
 * into a distance and directions.
 */
#include "CheckVerdict.h"

#include <cmath>
#include <cstdio>

namespace {

// A square root of Newton's: zelcal-apply loads no maths library for one.
double Root(double value) {
    if (value <= 0)
        return 0;
    // Starts at or above the root, so the steps fall towards it: for 100 they go 100, 50.5, 26.24
    // and on to 10.
    double root = value > 1 ? value : 1;
    for (int i = 0; i < 64; ++i)
        root = (root + value / root) / 2;
    return root;
}

} // namespace

Target TargetOf(const ScreenArea &area) {
    return {area.x + area.width / 2.0, area.y + area.height / 2.0};
}

Target TargetBetween(const ScreenArea &area, const CalibrationEdges &previous,
                     const CalibrationEdges &now) {
    const double fractions[5][2] = {
        {0.5, 0.5}, {0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    Target best = TargetOf(area);
    // A point must beat one pixel to displace the centre, and on a tie the earlier point stays.
    double farthest = 1;
    for (const auto &f : fractions) {
        // The raw reading the new calibration puts there, and where the
        // previous one would put it.
        const double rx = now.left + f[0] * (now.right - now.left);
        const double ry = now.top + f[1] * (now.bottom - now.top);
        const double spanX = previous.right - previous.left, spanY = previous.bottom - previous.top;
        // An empty previous span would divide by zero; it is the same for all five points, so the
        // centre is returned.
        if (spanX == 0 || spanY == 0)
            continue;
        // With previous edges 0 to 1000, new ones 100 to 900 and width 800, fraction 0.25 reads
        // 300, which the previous calibration puts at 0.3: 40 pixels off. The centre would show no
        // difference.
        const double dx = ((rx - previous.left) / spanX - f[0]) * area.width;
        const double dy = ((ry - previous.top) / spanY - f[1]) * area.height;
        const double squared = dx * dx + dy * dy;
        if (squared > farthest * farthest) {
            farthest = Root(squared);
            best = {area.x + f[0] * area.width, area.y + f[1] * area.height};
        }
    }
    return best;
}

CheckOutcome TouchVerdict(const Target &target, double x, double y) {
    const double dx = x - target.x, dy = y - target.y;
    // Squares are compared, so no root is needed, and the limit itself passes: an offset of (9,
    // 12) is exactly 15.
    const bool near = dx * dx + dy * dy <= double(CheckTolerance) * CheckTolerance;
    return {near ? CheckOutcome::Kept : CheckOutcome::Missed, dx, dy};
}

void OutcomeText(const CheckOutcome &outcome, char *text, std::size_t size) {
    switch (outcome.kind) {
    case CheckOutcome::Kept:
    case CheckOutcome::Missed: {
        // Screen y grows downwards, so an offset of (34, -12) reads as 36 px, 34 right, 12 up.
        const double distance = Root(outcome.dx * outcome.dx + outcome.dy * outcome.dy);
        std::snprintf(text, size,
                      "the touch landed %.0f px from the target (%.0f %s, %.0f %s; %d at most)",
                      distance, std::fabs(outcome.dx), outcome.dx < 0 ? "left" : "right",
                      std::fabs(outcome.dy), outcome.dy < 0 ? "up" : "down", CheckTolerance);
        return;
    }
    case CheckOutcome::TimeRanOut:
        std::snprintf(text, size, "no touch came before the time ran out");
        return;
    case CheckOutcome::Cancelled:
        std::snprintf(text, size, "the check was cancelled with the e key");
        return;
    case CheckOutcome::Covered:
        std::snprintf(text, size, "another program's window came over the check");
        return;
    case CheckOutcome::PanelGone:
        std::snprintf(text, size, "the panel went away during the check");
        return;
    case CheckOutcome::Ended:
        std::snprintf(text, size, "the check was ended by a signal");
        return;
    }
}
