#include "MapTouches.h"

#include "RootSession.h"
#include "fit/MisplacedTouches.h"
#include "job/MonotonicClock.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr unsigned AllTargets = (1u << MapTargetCount) - 1;
// Longer than the countdown the user's part shows at a cross: the caller
// ends the calibration first.
constexpr long TouchWaitMs = 60000;
// A user whose touches never agree is told so rather than asked again and
// again.
constexpr int MostRounds = 4;

int First(unsigned targets) {
    for (int i = 0; i < MapTargetCount; ++i)
        if (targets & (1u << i))
            return i;
    return 0;
}

// Waits for the panel's next touch; false, answered, where none came.
bool NextTouch(RawTouch &touch) {
    const long deadline = MonotonicMs() + TouchWaitMs;
    for (;;) {
        switch (NextPanelTouch(session.touches, touch)) {
        case TouchRead::Touch:
            return true;
        case TouchRead::Gone:
            ClosePanelTouches(session.touches);
            session.touchesOpen = false;
            Answer("fail the panel went away before it was touched");
            return false;
        case TouchRead::Nothing:
            break;
        }
        const long left = deadline - MonotonicMs();
        if (left <= 0) {
            Answer("fail no touch came for %ld seconds", TouchWaitMs / 1000);
            return false;
        }
        pollfd fds[2] = {{PanelTouchesFd(session.touches), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) {
            Answer("fail cannot wait for the panel's touches: %s", std::strerror(errno));
            return false;
        }
        // Whatever the caller says ends the wait: it is read as the next
        // step.
        if (fds[1].revents) {
            Answer("fail stopped before a touch came");
            return false;
        }
    }
}

// The map from every target's touch, in the area's coordinates after the
// turn: what the fit gives is where the touches belong on the area seen,
// and zelcal-apply turns the panel first (see ComposedMatrix).
bool Fit() {
    const double width = session.place.area.width, height = session.place.area.height;
    // A touch asked for again that came where it had been was no miss: the
    // misplaced ones are among the others.
    session.touchedAlike |=
        TouchedAlike(session.earlier, session.readings, session.retouched, width, height);
    session.retouched = 0;
    const TouchesFit fit = FitTouches(session.readings, width, height, session.touchedAlike);
    MapNumbers map{};
    if (fit.kind == TouchesFit::Fitted) {
        map = NumbersOf(Multiply(fit.map, Inverse(OrientationMatrix(session.place.rotation))));
        // As the file holds it, so that what the user's part applies for the
        // check is what is kept.
        char text[MapTextSize];
        const std::size_t length = FormatMapText(map, text);
        const std::optional<MapNumbers> read = ParseMapText(text, length);
        if (read && !MapTooFar(*read)) {
            session.map = *read;
            session.fitted = true;
            const MapNumbers &n = session.map;
            Answer("ok fitted %.9g %.9g %.9g %.9g %.9g %.9g", n[0], n[1], n[2], n[3], n[4], n[5]);
            return true;
        }
    }
    ++session.rounds;
    if (session.rounds > MostRounds) {
        Answer("fail the touches did not agree with one another, though touched again %d times",
               MostRounds);
        return false;
    }
    const bool some = fit.kind == TouchesFit::Again;
    // Every target again: each touch is a new one.
    if (!some)
        session.touchedAlike = 0;
    session.toTouch = some ? fit.again : AllTargets;
    session.round = some ? "again" : "all";
    Answer("ok %s %d", session.round, First(session.toTouch));
    return true;
}

} // namespace

bool TakeTouch() {
    if (!session.profile->wholeMap) {
        Answer("fail the touches of %s's calibration are the calibration program's to take",
               session.profile->programName);
        return false;
    }
    if (!session.witnessed) {
        Answer("fail this panel's touches reach the X server alone, which the root part cannot "
               "read: a calibration of the whole map needs a panel of the kernel's");
        return false;
    }
    if (!OpenTouches())
        return false;
    if (session.stage == Stage::Assumed) {
        // What came since "assume", when the first target showed, answers it.
        session.toTouch = AllTargets;
        session.rounds = 0;
        session.round = "next";
        session.retouched = session.touchedAlike = 0;
    }
    RawTouch touch;
    if (!NextTouch(touch))
        return false;
    const int target = First(session.toTouch);
    if (std::strcmp(session.round, "again") == 0) {
        session.earlier[target] = session.readings[target];
        session.retouched |= 1u << target;
    }
    session.readings[target] = Normalised(touch);
    session.toTouch &= ~(1u << target);
    if (session.toTouch) {
        Answer("ok %s %d", session.round, First(session.toTouch));
        return true;
    }
    return Fit();
}
