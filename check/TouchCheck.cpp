#include "TouchCheck.h"

#include "TouchSources.h"
#include "drawing/CentredText.h"
#include "drawing/CheckScreenText.h"
#include "settings/MessageSettings.h"
#include "text/Translation.h"

#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <poll.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

namespace {

// The cross's arms, as the calibration programs draw theirs.
constexpr int ArmLength = 10;

struct Check {
    Display *d;
    const CheckSetup &setup;
    Window w;
    GC gc;
    CheckScreenText text;
    int xinput; // XInput's major code
    int target; // the cross shown now
    int secondsLeft;
    long end; // when the countdown of the cross shown now ends
    TouchSources sources;
    const char *notice; // shown until the panel has gone and come back
    bool panelAway;
};

long MillisecondsNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// How often the countdown's bar is drawn again as it empties.
constexpr int BarStep = 100;

unsigned long Pixel(Display *d, const char *name) {
    XColor exact{}, shown{};
    XAllocNamedColor(d, DefaultColormap(d, 0), name, &shown, &exact);
    return shown.pixel;
}

void Redraw(Check &c) {
    XClearWindow(c.d, c.w);
    // A test of the calibration in effect changes nothing: its words say so.
    // The seconds and their unit on one line: a no-break space between.
    char countdown[128];
    if (c.setup.trial)
        std::snprintf(countdown, sizeof countdown, _("The test ends in %d\xc2\xa0s"),
                      c.secondsLeft);
    else
        std::snprintf(countdown, sizeof countdown,
                      _("The previous calibration comes back in %d\xc2\xa0s"), c.secondsLeft);
    DrawCheckWords(c.text, c.gc,
                   c.setup.trial ? _("Touch the cross to test the calibration") : _(checkmessage),
                   countdown, c.target + 1, CheckTargetCount, c.end - MillisecondsNow(),
                   1000L * c.setup.seconds);
    // Below it all, what the user is to do first (a replug asked for).
    if (c.notice && c.text.font) {
        const ScreenArea &a = c.setup.area;
        const int line = c.text.font->ascent + c.text.font->descent;
        DrawCentredText(c.d, &c.text.canvas, &c.text.canvas.ink, c.text.font, a.x + a.width / 2,
                        a.width * 5 / 6, c.text.barTop + c.text.barHeight + line, c.notice);
    }
    const Target &target = c.setup.targets[c.target];
    const int tx = static_cast<int>(target.x), ty = static_cast<int>(target.y);
    // The ring a touch must land in, then the cross over it.
    XSetForeground(c.d, c.gc, Pixel(c.d, "gray50"));
    XSetLineAttributes(c.d, c.gc, 1, LineSolid, CapRound, JoinRound);
    XDrawArc(c.d, c.w, c.gc, tx - CheckTolerance, ty - CheckTolerance, 2 * CheckTolerance,
             2 * CheckTolerance, 0, 360 * 64);
    XSetForeground(c.d, c.gc, Pixel(c.d, "red"));
    XSetLineAttributes(c.d, c.gc, 3, LineSolid, CapRound, JoinRound);
    XDrawLine(c.d, c.w, c.gc, tx - ArmLength, ty, tx + ArmLength, ty);
    XDrawLine(c.d, c.w, c.gc, tx, ty - ArmLength, tx, ty + ArmLength);
    XFlush(c.d);
}

void Select(Check &c) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_ButtonPress);
    XISetMask(bits, XI_ButtonRelease);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(c.d, c.w, &mask, 1);
    unsigned char hierarchy[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(hierarchy, XI_HierarchyChanged);
    XIEventMask devices{XIAllDevices, sizeof hierarchy, hierarchy};
    XISelectEvents(c.d, RootWindow(c.d, 0), &devices, 1);
}

// The outcome an event makes, or -1 for none; 0 where a touch landed near
// a cross that is not the last.
int Outcome(Check &c, XEvent &event, CheckOutcome &outcome) {
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0)
            Redraw(c);
        return -1;
    case KeyPress: {
        KeySym key;
        char text[10];
        XLookupString(&event.xkey, text, sizeof text, &key, nullptr);
        if (key != XK_e)
            return -1;
        outcome = {CheckOutcome::Cancelled, 0, 0, c.target};
        return 1;
    }
    case VisibilityNotify:
        if (event.xvisibility.state == VisibilityUnobscured)
            return -1;
        outcome = {CheckOutcome::Covered, 0, 0, c.target};
        return 1;
    case GenericEvent:
        break;
    default:
        return -1;
    }
    XGenericEventCookie *cookie = &event.xcookie;
    if (cookie->extension != c.xinput || !XGetEventData(c.d, cookie))
        return -1;
    int ended = -1;
    if (cookie->evtype == XI_ButtonRelease) {
        const auto *button = static_cast<const XIDeviceEvent *>(cookie->data);
        if (button->event == c.w && Counts(c.sources, button->sourceid)) {
            CheckOutcome touched;
            const TouchInTurn turn =
                JudgeTouch(c.setup.targets, c.target, button->event_x, button->event_y, touched);
            if (turn != TouchInTurn::Again) {
                // The touch that landed farther off is the one a kept check
                // tells of.
                if (turn == TouchInTurn::Missed || c.target == 0 ||
                    touched.dx * touched.dx + touched.dy * touched.dy >
                        outcome.dx * outcome.dx + outcome.dy * outcome.dy)
                    outcome = touched;
                ended = turn == TouchInTurn::Missed || c.target + 1 == CheckTargetCount;
                outcome.kind = touched.kind;
            }
        }
    } else if (cookie->evtype == XI_HierarchyChanged) {
        const bool gone =
            PanelGoneIn(c.d, c.sources, *static_cast<const XIHierarchyEvent *>(cookie->data));
        if (gone && !c.setup.replugExpected) {
            outcome = {CheckOutcome::PanelGone, 0, 0, c.target};
            ended = 1;
        }
        // Plugged in again, as asked: the words have done their work.
        if (gone) {
            c.panelAway = true;
        } else if (c.panelAway && c.notice) {
            c.notice = nullptr;
            Redraw(c);
        }
    }
    XFreeEventData(c.d, cookie);
    return ended;
}

} // namespace

CheckOutcome RunTouchCheck(Display *d, const CheckSetup &setup) {
    Check c{
        d,    setup, None, nullptr, {}, 0, 0, setup.seconds, 0, {setup.panel, {}, 0}, setup.notice,
        false};
    int event, error;
    XQueryExtension(d, "XInputExtension", &c.xinput, &event, &error);
    int major = 2, minor = 2;
    XIQueryVersion(d, &major, &minor);
    NoteTouchDevices(d, c.sources);

    // The session's signals end the check, as an answer of its own, not the
    // program: the caller puts the previous calibration back then.
    sigset_t signals, before;
    sigemptyset(&signals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, signal);
    sigprocmask(SIG_BLOCK, &signals, &before);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);

    Screen *screen = ScreenOfDisplay(d, 0);
    c.w = XCreateSimpleWindow(d, screen->root, 0, 0, screen->width, screen->height, 0,
                              screen->black_pixel, screen->white_pixel);
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    XChangeWindowAttributes(d, c.w, CWOverrideRedirect, &attributes);
    XSelectInput(d, c.w, ExposureMask | KeyPressMask | VisibilityChangeMask);
    Select(c);
    XMapRaised(d, c.w);
    c.gc = XCreateGC(d, c.w, 0, nullptr);
    OpenCheckScreenText(d, c.w, setup.area, c.text);
    XSetInputFocus(d, c.w, RevertToParent, CurrentTime);
    XSync(d, False);

    // Each cross has the whole time: it starts again at the next one.
    c.end = MillisecondsNow() + 1000L * setup.seconds;
    CheckOutcome outcome{CheckOutcome::TimeRanOut, 0, 0, 0};
    for (bool done = false; !done;) {
        while (!done && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            const int ended = Outcome(c, e, outcome);
            done = ended > 0;
            if (ended == 0) {
                ++c.target;
                c.end = MillisecondsNow() + 1000L * setup.seconds;
                c.secondsLeft = setup.seconds;
                Redraw(c);
            }
        }
        if (done)
            break;
        const long left = c.end - MillisecondsNow();
        if (left <= 0) {
            outcome = {CheckOutcome::TimeRanOut, 0, 0, c.target};
            break;
        }
        const int seconds = SecondsShown(left);
        if (seconds != c.secondsLeft) {
            c.secondsLeft = seconds;
            Redraw(c);
        } else {
            DrawCheckCountdown(c.text, c.gc, left, 1000L * setup.seconds);
            XFlush(d);
        }
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {signalFd, POLLIN, 0}};
        // Woken for the next second's countdown at the latest, and for the
        // bar as it empties.
        const int toNextSecond = static_cast<int>(left % 1000 ? left % 1000 : 1000);
        const int wait = toNextSecond < BarStep ? toNextSecond : BarStep;
        if (poll(fds, signalFd >= 0 ? 2 : 1, wait) < 0 && errno != EINTR)
            break;
        if (signalFd >= 0 && (fds[1].revents & POLLIN)) {
            outcome = {CheckOutcome::Ended, 0, 0, c.target};
            break;
        }
    }

    // The text's picture goes before its window does.
    CloseCheckScreenText(c.text);
    XDestroyWindow(d, c.w);
    XFreeGC(d, c.gc);
    XSync(d, False);
    if (signalFd >= 0)
        close(signalFd);
    // A signal that came is the caller's to act on once the previous
    // calibration is back: it stays pending until then.
    if (outcome.kind != CheckOutcome::Ended)
        sigprocmask(SIG_SETMASK, &before, nullptr);
    return outcome;
}
