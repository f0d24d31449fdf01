/*
 * Drains Xlib's event queue, offering each XInput event to the caller's predicate, and sleeps on
 * the connection's socket between rounds until one is taken or time runs out. Events of other
 * kinds are lost to the caller too.
 */
#include "XIEventWait.h"

#include <algorithm>
#include <poll.h>

bool WaitForXIEvent(Display *dpy, const std::function<bool(const XGenericEventCookie &)> &wanted,
                    std::chrono::milliseconds limit) {
    int opcode = 0, event, error;
    XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error);
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Xlib may already hold events it has read from the socket, which poll would not report,
        // so the queue is emptied before each sleep. Even a zero limit looks through it once.
        while (XPending(dpy)) {
            XEvent next;
            XNextEvent(dpy, &next);
            XGenericEventCookie *cookie = &next.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode ||
                !XGetEventData(dpy, cookie))
                continue;
            bool found = wanted(*cookie);
            XFreeEventData(dpy, cookie);
            if (found)
                return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{ConnectionNumber(dpy), POLLIN, 0};
        poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
}
