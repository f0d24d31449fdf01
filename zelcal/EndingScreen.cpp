/*
 * Shows one full-screen message and blocks until a touch, click or key, or until the time is up.
 * ShowEnding makes its own window, takes the focus, then alternates between emptying Xlib's event
 * queue and sleeping on the connection's socket. Everything it creates is freed before it returns.
 */
#include "EndingScreen.h"

#include "drawing/EndingDrawing.h"

#include <X11/extensions/XInput2.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <time.h>

namespace {

// Monotonic, so setting the system's clock neither shortens nor prolongs the wait; 12 s and
// 345678901 ns give 12345.
long MillisecondsNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

} // namespace

void ShowEnding(Display *d, const ScreenArea &area, const char *title, const char *reason,
                int seconds) {
    Screen *screen = ScreenOfDisplay(d, 0);
    const Window w = XCreateSimpleWindow(d, screen->root, 0, 0, screen->width, screen->height, 0,
                                         screen->black_pixel, screen->white_pixel);
    XSetWindowAttributes attributes;
    // The window manager leaves such a window alone, so mapping takes effect at once and the focus
    // can be set on it below; X refuses the focus to a window not yet viewable.
    attributes.override_redirect = True;
    XChangeWindowAttributes(d, w, CWOverrideRedirect, &attributes);
    XSelectInput(d, w, ExposureMask | KeyPressMask | ButtonReleaseMask);
    int xinput, event, error;
    if (XQueryExtension(d, "XInputExtension", &xinput, &event, &error)) {
        // A touch, as the check takes one, from any device: the press too,
        // for the touch's implicit grab to bring its release here.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_ButtonPress);
        XISetMask(bits, XI_ButtonRelease);
        XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
        XISelectEvents(d, w, &mask, 1);
    }
    XMapRaised(d, w);
    EndingPicture picture;
    PrepareEnding(d, area, title, reason, picture);
    TextCanvas canvas = OpenTextCanvas(d, w);
    const auto draw = [&] {
        XClearWindow(d, w);
        DrawEnding(canvas, picture);
        XFlush(d);
    };
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    draw();
    // Fixed once, so redraws do not prolong it: from 5000 with 10 seconds it is 15000, and at
    // 14200 poll gets 800.
    const long end = MillisecondsNow() + 1000L * seconds;
    for (bool done = false; !done;) {
        // Emptied before poll: events Xlib has already read into its queue would not wake the
        // socket.
        while (!done && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            // Exposed areas come as a series counting down to 0; one drawing at the last covers
            // them all.
            if (e.type == Expose && e.xexpose.count == 0)
                draw();
            done = e.type == KeyPress || e.type == ButtonRelease ||
                   (e.type == GenericEvent && e.xcookie.extension == xinput &&
                    e.xcookie.evtype == XI_ButtonRelease);
        }
        const long left = end - MillisecondsNow();
        // Checked before poll, which would take a negative time as no limit.
        if (done || left <= 0)
            break;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            break;
    }
    // The text's picture goes before its window does.
    CloseTextCanvas(canvas);
    FreeEnding(picture);
    XDestroyWindow(d, w);
    XSync(d, False);
}
