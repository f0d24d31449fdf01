#include "WholeMapCalibration.h"

#include "RootConversation.h"
#include "WholeMapDrawing.h"
#include "check/CheckVerdict.h"
#include "fit/MapTargets.h"
#include "job/MonotonicClock.h"
#include "text/Translation.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>

namespace {

enum class Stopped { No, Key, TimeRanOut };

// How often the countdown's bar is drawn anew.
constexpr long BarStepMs = 100;
// How long the last touch's click may take to reach the screen's window
// after the root part read it from the panel.
constexpr long LastClickMs = 1000;

// Asks for the next touch; the run ends where the root part has gone.
void AskForTouch() {
    if (!SendOnly(run.helper, "touch"))
        Stop(NotKept, _("the part of zelcal that runs as root ended unasked; the calibration last "
                        "confirmed comes back"));
}

// The target an answer names, and why; false for none.
bool NextTarget(const char *answer, int &target, TargetWhy &why) {
    char word[16];
    int index = -1, used = 0;
    if (std::sscanf(answer, "ok %15s %d%n", word, &index, &used) != 2 || answer[used] ||
        index < 0 || index >= MapTargetCount)
        return false;
    target = index;
    if (std::strcmp(word, "next") == 0)
        why = TargetWhy::Next;
    else if (std::strcmp(word, "again") == 0)
        why = TargetWhy::Again;
    else if (std::strcmp(word, "all") == 0)
        why = TargetWhy::All;
    else
        return false;
    return true;
}

bool Fitted(const char *answer, MapNumbers &map) {
    int used = 0;
    return std::sscanf(answer, "ok fitted %lf %lf %lf %lf %lf %lf%n", &map[0], &map[1], &map[2],
                       &map[3], &map[4], &map[5], &used) == 6 &&
           !answer[used];
}

// The e key, or the time ran out: the touch asked for is answered first,
// then the previous calibration stays. Returns only where the user will
// try again.
void StopTouching(MapScreen &screen, Stopped why) {
    CloseMapScreen(screen);
    // Two answers come: the touch step's, which the refusal ends, and the
    // refusal's.
    char answer[4096];
    if (SendOnly(run.helper, "refuse") && ReadAnswer(run.helper.out, answer, sizeof answer))
        ReadAnswer(run.helper.out, answer, sizeof answer);
    if (why == Stopped::Key)
        Stop(Stays, _("the calibration was cancelled with the e key: the calibration in effect "
                      "stays as it was"));
    EndOrTryAgain(NoTouchWords(),
                  _("no touch came for %d seconds: the calibration in effect stays as it was"),
                  MapTouchSeconds);
}

// The root part reads each touch from the panel itself, often before the
// X server has delivered its press to the screen's window: closed then, the
// press would go to the window under it, a click on the desktop. So the
// screen stays until its window has had as many releases as touches were
// taken, for a second at most (a panel whose touches reach no window).
void WaitForTheClicks(MapScreen &screen, int touches, int &releases) {
    const long end = MonotonicMs() + LastClickMs;
    while (releases < touches) {
        while (XPending(run.d) && releases < touches) {
            XEvent e;
            XNextEvent(run.d, &e);
            releases += e.type == ButtonRelease && e.xbutton.window == screen.w;
        }
        const long left = end - MonotonicMs();
        if (releases >= touches || left <= 0)
            return;
        pollfd fd{ConnectionNumber(run.d), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return;
    }
}

} // namespace

bool CalibrateWholeMap(MapNumbers &fitted) {
    MapScreen screen = OpenMapScreen(run.d, run.monitor.place.area);
    int target = 0;
    TargetWhy why = TargetWhy::Next;
    constexpr long Total = 1000L * MapTouchSeconds;
    long end = MonotonicMs() + Total;
    int shown = MapTouchSeconds;
    // The touches the root part took, and the releases the window had.
    int touches = 0, releases = 0;
    DrawMapTarget(screen, target, why, Total, Total);
    AskForTouch();
    for (;;) {
        Stopped stopped = Stopped::No;
        while (XPending(run.d) && stopped == Stopped::No) {
            XEvent e;
            XNextEvent(run.d, &e);
            if (e.type == Expose && e.xexpose.count == 0)
                DrawMapTarget(screen, target, why, end - MonotonicMs(), Total);
            releases += e.type == ButtonRelease && e.xbutton.window == screen.w;
            if (e.type == KeyPress) {
                KeySym key;
                char text[10];
                XLookupString(&e.xkey, text, sizeof text, &key, nullptr);
                if (key == XK_e)
                    stopped = Stopped::Key;
            }
        }
        const long left = end - MonotonicMs();
        if (stopped == Stopped::No && left <= 0)
            stopped = Stopped::TimeRanOut;
        if (stopped != Stopped::No) {
            // It returns only where the user will try again.
            StopTouching(screen, stopped);
            return false;
        }
        if (SecondsShown(left) != shown) {
            shown = SecondsShown(left);
            DrawMapTarget(screen, target, why, left, Total);
        } else {
            DrawMapCountdown(screen, left, Total);
        }
        pollfd fds[2] = {{ConnectionNumber(run.d), POLLIN, 0}, {run.helper.out, POLLIN, 0}};
        // Woken for the bar's next step, and the next second's at the latest.
        const long untilSecond = left % 1000 ? left % 1000 : 1000;
        const int wait = static_cast<int>(untilSecond < BarStepMs ? untilSecond : BarStepMs);
        if (poll(fds, 2, wait) < 0 && errno != EINTR)
            Stop(Stays, _("cannot wait for the touches: %s"), std::strerror(errno));
        if (!fds[1].revents)
            continue;
        char answer[4096];
        if (!ReadAnswer(run.helper.out, answer, sizeof answer)) {
            CloseMapScreen(screen);
            Stop(NotKept, _("the part of zelcal that runs as root ended unasked; the calibration "
                            "last confirmed comes back"));
        }
        if (Fitted(answer, fitted)) {
            WaitForTheClicks(screen, touches + 1, releases);
            CloseMapScreen(screen);
            return true;
        }
        if (!NextTarget(answer, target, why)) {
            CloseMapScreen(screen);
            // The root part's words, in English as all of them are.
            if (std::strncmp(answer, "fail the touches did not agree", 30) != 0)
                Stop(Stays, "%s",
                     std::strncmp(answer, "fail ", 5) == 0
                         ? answer + 5
                         : _("the part of zelcal that runs as root "
                             "answered what no touch step can"));
            char refused[4096];
            std::snprintf(refused, sizeof refused, "%s", answer + 5);
            Asked(StepKind::Refuse, answer, sizeof answer);
            EndOrTryAgain(DisagreeingWords(), _("%s: the calibration in effect stays as it was"),
                          refused);
            return false;
        }
        ++touches;
        end = MonotonicMs() + Total;
        shown = MapTouchSeconds;
        DrawMapTarget(screen, target, why, Total, Total);
        AskForTouch();
    }
}
