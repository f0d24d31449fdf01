#include "PanelTouch.h"

#include "RealXServer.h"

#include <X11/extensions/XInput2.h>
#include <poll.h>

namespace {

int XInputOpcode(Display *dpy) {
    int opcode = 0, event, error;
    XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error);
    return opcode;
}

// Waits for the next XInput 2 event of type `type`; others are dropped.
std::optional<Landing> NextEvent(Display *dpy, int type, std::chrono::milliseconds limit) {
    const int opcode = XInputOpcode(dpy);
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            XGenericEventCookie *cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode ||
                !XGetEventData(dpy, cookie))
                continue;
            std::optional<Landing> found;
            if (cookie->evtype == type) {
                auto *device = static_cast<XIDeviceEvent *>(cookie->data);
                found = Landing{device->root_x, device->root_y};
            }
            XFreeEventData(dpy, cookie);
            if (found)
                return found;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd wait{ConnectionNumber(dpy), POLLIN, 0};
        poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
}

} // namespace

void WatchPanelPresses(Display *dpy) {
    int major = 2, minor = 0;
    XIQueryVersion(dpy, &major, &minor);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_ButtonPress);
    XISetMask(bits, XI_ButtonRelease);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
    XSync(dpy, False);
}

std::optional<Landing> TouchPanelAt(Display *dpy, int panel, int x, int y,
                                    std::chrono::milliseconds limit) {
    SendPanelPacket(panel, 1, x, y);
    std::optional<Landing> pressed = NextEvent(dpy, XI_ButtonPress, limit);
    SendPanelPacket(panel, 4, x, y);
    if (!NextEvent(dpy, XI_ButtonRelease, limit))
        return std::nullopt;
    return pressed;
}

void TapPanel(int panel, int x, int y) {
    SendPanelPacket(panel, 1, x, y);
    SendPanelPacket(panel, 4, x, y);
}
