#include "CheckVerdict.h"

#include <cmath>
#include <cstdio>

namespace {

// A square root of Newton's: zelcal-apply loads no maths library for one.
double Root(double value) {
    if (value <= 0)
        return 0;
    double root = value > 1 ? value : 1;
    for (int i = 0; i < 64; ++i)
        root = (root + value / root) / 2;
    return root;
}

const char *const Ordinals[CheckTargetCount] = {"first", "second"};

} // namespace

void CheckTargets(const ScreenArea &area, const PanelProfile &profile,
                  Target (&targets)[CheckTargetCount]) {
    // The calibration's crosses sit this far in, as fractions of the area.
    const double inX = profile.u[0] / profile.PanelXmax, inY = profile.v[0] / profile.PanelYmax;
    targets[0] = {area.x + area.width * (1 - inX), area.y + area.height * inY};
    targets[1] = {area.x + area.width * inX, area.y + area.height * (1 - inY)};
}

int SecondsShown(long milliseconds) {
    return static_cast<int>((milliseconds + 999) / 1000);
}

CheckOutcome TouchVerdict(const Target &target, int index, double x, double y) {
    const double dx = x - target.x, dy = y - target.y;
    const bool near = dx * dx + dy * dy <= double(CheckTolerance) * CheckTolerance;
    return {near ? CheckOutcome::Kept : CheckOutcome::Missed, dx, dy, index};
}

void OutcomeText(const CheckOutcome &outcome, char *text, std::size_t size) {
    switch (outcome.kind) {
    case CheckOutcome::Kept:
        std::snprintf(text, size, "each touch landed within %.0f px of its cross (%d at most)",
                      std::ceil(Root(outcome.dx * outcome.dx + outcome.dy * outcome.dy)),
                      CheckTolerance);
        return;
    case CheckOutcome::Missed: {
        const double distance = Root(outcome.dx * outcome.dx + outcome.dy * outcome.dy);
        const int which =
            outcome.target >= 0 && outcome.target < CheckTargetCount ? outcome.target : 0;
        std::snprintf(text, size,
                      "the touch on the %s cross landed %.0f px from it (%.0f %s, %.0f %s; %d at "
                      "most)",
                      Ordinals[which], distance, std::fabs(outcome.dx),
                      outcome.dx < 0 ? "left" : "right", std::fabs(outcome.dy),
                      outcome.dy < 0 ? "up" : "down", CheckTolerance);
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
