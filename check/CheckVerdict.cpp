/*
 * Places the check's crosses, judges touches against them and words the result for the user. A
 * touch goes through JudgeTouch, which measures it with TouchVerdict; the resulting outcome, or
 * one the caller made for another ending, is later turned into text by OutcomeText. Nothing is
 * kept between calls, so the caller tracks which cross is current.
 */
#include "CheckVerdict.h"

#include "fit/PlanePoint.h"
#include "text/Translation.h"

#include <cmath>
#include <cstdio>

namespace {

// Only marked for translation here; OutcomeText translates the word when it uses it. The order
// must match that of CheckTargets.
const char *const Ordinals[CheckTargetCount] = {gettext_noop("first"), gettext_noop("second"),
                                                gettext_noop("third"), gettext_noop("fourth")};

} // namespace

void CheckTargets(const ScreenArea &area, Target (&targets)[CheckTargetCount]) {
    const double left = area.x + area.width * CheckInset,
                 right = area.x + area.width * (1 - CheckInset);
    const double top = area.y + area.height * CheckInset,
                 bottom = area.y + area.height * (1 - CheckInset);
    targets[0] = {left, top};
    targets[1] = {right, top};
    targets[2] = {right, bottom};
    targets[3] = {left, bottom};
}

int SecondsShown(long milliseconds) {
    // Rounds up: 2001 ms gives 3, 2000 gives 2, and 1 gives 1.
    return static_cast<int>((milliseconds + 999) / 1000);
}

CheckOutcome TouchVerdict(const Target &target, int index, double x, double y) {
    const double dx = x - target.x, dy = y - target.y;
    // Compares squares, so no root is needed, and the ring's edge counts as near: offsets 6 and 6
    // give 72, within 81, while 7 and 6 give 85, a miss.
    const bool near = dx * dx + dy * dy <= double(CheckTolerance) * CheckTolerance;
    return {near ? CheckOutcome::Kept : CheckOutcome::Missed, dx, dy, index};
}

TouchInTurn JudgeTouch(const Target (&targets)[CheckTargetCount], int current, double x, double y,
                       CheckOutcome &verdict) {
    const int index = current >= 0 && current < CheckTargetCount ? current : CheckTargetCount - 1;
    verdict = TouchVerdict(targets[index], index, x, y);
    if (verdict.kind == CheckOutcome::Kept)
        return TouchInTurn::Hit;
    // The current cross is tried first. On Again, `verdict` still holds the miss measured from the
    // current cross, so callers must not take it as the outcome.
    if (index > 0 && TouchVerdict(targets[index - 1], index - 1, x, y).kind == CheckOutcome::Kept)
        return TouchInTurn::Again;
    return TouchInTurn::Missed;
}

void OutcomeText(const CheckOutcome &outcome, char *text, std::size_t size) {
    switch (outcome.kind) {
    case CheckOutcome::Kept:
        // Rounded up so that "within" stays true: 2.1 is told as 3.
        std::snprintf(text, size, _("each touch landed within %.0f px of its cross"),
                      std::ceil(Length(outcome.dx, outcome.dy)));
        return;
    case CheckOutcome::Missed: {
        const double distance = Length(outcome.dx, outcome.dy);
        const int which =
            outcome.target >= 0 && outcome.target < CheckTargetCount ? outcome.target : 0;
        std::snprintf(text, size,
                      _("the touch on the %s cross landed %.0f px from it (%.0f %s, %.0f %s), more "
                        "than the %d px a touch may be"),
                      _(Ordinals[which]), distance, std::fabs(outcome.dx),
                      outcome.dx < 0 ? _("left") : _("right"), std::fabs(outcome.dy),
                      outcome.dy < 0 ? _("up") : _("down"), CheckTolerance);
        return;
    }
    case CheckOutcome::TimeRanOut:
        std::snprintf(text, size, _("no touch came before the time ran out"));
        return;
    case CheckOutcome::Cancelled:
        std::snprintf(text, size, _("the check was cancelled with the e key"));
        return;
    case CheckOutcome::Covered:
        std::snprintf(text, size, _("another program's window came over the check"));
        return;
    case CheckOutcome::PanelGone:
        std::snprintf(text, size, _("the panel went away during the check"));
        return;
    case CheckOutcome::Ended:
        std::snprintf(text, size, _("the check was ended by a signal"));
        return;
    }
}
