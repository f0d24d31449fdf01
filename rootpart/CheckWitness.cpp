/*
 * Follows the check's crosses with touches read from the panel itself, keeping its progress in the
 * session. StartWitness sets the matrix, the crosses and the count; WitnessTouches then drains the
 * device and judges what came; WitnessSawCheck waits for the last of it and gives the verdict. The
 * verdict has to be asked for before StopWitness, after which no touch is read.
 */
#include "CheckWitness.h"

#include "RootSession.h"
#include "fit/PlanePoint.h"
#include "job/MonotonicClock.h"

#include <cstdio>
#include <poll.h>

namespace {

// Where the calibration checked puts a touch of the panel, in the screen's
// pixels, and what that does to the check.
void Judge(const RawTouch &touch) {
    // The first miss settles the check, and so does the last hit: later touches change neither the
    // verdict nor the count.
    if (session.checkMissed || session.checkTarget >= CheckTargetCount)
        return;
    // The result is a fraction of the area, scaled and shifted to pixels below: 0.25 on an area
    // 1000 wide that starts at x 1920 is 1920 + 250 = 2170.
    const PlanePoint on = Apply(session.checked, Normalised(touch));
    const ScreenArea &area = session.place.area;
    CheckOutcome verdict;
    switch (JudgeTouch(session.targets, session.checkTarget, area.x + on.x * area.width,
                       area.y + on.y * area.height, verdict)) {
    case TouchInTurn::Hit:
        ++session.checkTarget;
        break;
    case TouchInTurn::Again:
        break;
    case TouchInTurn::Missed:
        session.checkMissed = true;
        session.checkVerdict = verdict;
        break;
    }
}

void ReadWhatCame() {
    RawTouch touch;
    for (;;) {
        switch (NextPanelTouch(session.touches, touch)) {
        case TouchRead::Touch:
            Judge(touch);
            continue;
        case TouchRead::Nothing:
            return;
        // The crosses already hit stay counted; with touchesOpen cleared, the next WitnessTouches
        // looks for the panel again and the check goes on from there.
        case TouchRead::Gone:
            ClosePanelTouches(session.touches);
            session.touchesOpen = false;
            return;
        }
    }
}

} // namespace

void StartWitness(const TransformationMatrix &calibration) {
    session.checking = true;
    // The turn acts on the touch first, then the calibration. Fit in MapTouches.cpp multiplied its
    // map by the inverse of this same turn, so here the two cancel and the fitted map is left.
    session.checked = Multiply(calibration, OrientationMatrix(session.place.rotation));
    CheckTargets(session.place.area, session.targets);
    session.checkTarget = 0;
    session.checkMissed = false;
    session.checkVerdict = CheckOutcome{};
    // Touches still queued were made before this check, on other targets, and would be judged as
    // misses of its first cross.
    if (session.touchesOpen)
        ForgetPanelTouches(session.touches);
}

void StopWitness() {
    session.checking = false;
}

int WitnessFd() {
    return session.checking && session.touchesOpen ? PanelTouchesFd(session.touches) : -1;
}

bool WitnessWaiting() {
    return session.checking && !session.touchesOpen;
}

void WitnessTouches() {
    if (!session.checking)
        return;
    if (!session.touchesOpen) {
        // Plugged in again, it has another node; a touch before it is
        // read again is one the check does not see, as with any other
        // panel's.
        RefreshPanel();
        if (OpenPanelTouches(session.kernel.node, session.touches) != 0)
            return;
        session.touchesOpen = true;
    }
    ReadWhatCame();
}

bool WitnessSawCheck(char *why, std::size_t size) {
    WitnessTouches();
    // The caller may ask for the verdict before the panel's last events have been read, so a
    // missing touch counts as missing only after this second.
    const long until = MonotonicMs() + 1000;
    while (!session.checkMissed && session.checkTarget < CheckTargetCount) {
        const long left = until - MonotonicMs();
        if (left <= 0)
            break;
        // The panel's fd, or none while it is looked for anew: a pause then.
        pollfd panel{WitnessFd(), POLLIN, 0};
        // At most 100 ms at a time, so that a panel that has gone is looked for about ten times in
        // the second; with 250 ms left the waits are 100, 100 and 50.
        poll(panel.fd >= 0 ? &panel : nullptr, panel.fd >= 0 ? 1 : 0,
             static_cast<int>(left < 100 ? left : 100));
        WitnessTouches();
    }
    if (session.checkMissed) {
        char landed[256];
        OutcomeText(session.checkVerdict, landed, sizeof landed);
        std::snprintf(why, size, "as the panel itself reports it, %s", landed);
        return false;
    }
    if (session.checkTarget < CheckTargetCount) {
        std::snprintf(why, size,
                      "the panel itself reported no touch on the %s of the check's crosses",
                      session.checkTarget == 0   ? "first"
                      : session.checkTarget == 1 ? "second"
                      : session.checkTarget == 2 ? "third"
                                                 : "fourth");
        return false;
    }
    return true;
}
