/*
 * Turns a touch into the position where the X server put it. WatchPanelPresses must have selected
 * the events on the connection first; LandingOf then presses, waits, lifts and waits again, and
 * TouchPanelAt feeds it serial packets.
 */
#include "PanelTouch.h"

#include "RealXServer.h"
#include "XIEventWait.h"

#include <X11/extensions/XInput2.h>

namespace {

// Waits for the next XInput 2 event of type `type`; others are dropped.
std::optional<Landing> NextEvent(Display *dpy, int type, std::chrono::milliseconds limit) {
    std::optional<Landing> found;
    WaitForXIEvent(
        dpy,
        [&](const XGenericEventCookie &cookie) {
            if (cookie.evtype != type)
                return false;
            auto *device = static_cast<const XIDeviceEvent *>(cookie.data);
            found = Landing{device->root_x, device->root_y};
            return true;
        },
        limit);
    return found;
}

} // namespace

void WatchPanelPresses(Display *dpy) {
    int major = 2, minor = 0;
    XIQueryVersion(dpy, &major, &minor);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_ButtonPress);
    XISetMask(bits, XI_ButtonRelease);
    // Listening to master devices gives one event for a press, without a second from the slave
    // device behind it.
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
    // The touch reaches the server by another way than this connection, so the selection must be
    // in force before returning.
    XSync(dpy, False);
}

std::optional<Landing> LandingOf(Display *dpy, const std::function<void()> &press,
                                 const std::function<void()> &lift,
                                 std::chrono::milliseconds limit) {
    // What came before is no landing of this touch: a press another
    // program's window let through as it closed, say.
    XSync(dpy, True);
    press();
    std::optional<Landing> pressed = NextEvent(dpy, XI_ButtonPress, limit);
    // The finger is lifted even if no press arrived, so the panel is not left touched for the next
    // call.
    lift();
    if (!NextEvent(dpy, XI_ButtonRelease, limit))
        return std::nullopt;
    return pressed;
}

std::optional<Landing> TouchPanelAt(Display *dpy, int panel, int x, int y,
                                    std::chrono::milliseconds limit) {
    return LandingOf(
        dpy, [&] { SendPanelPacket(panel, 1, x, y); }, [&] { SendPanelPacket(panel, 4, x, y); },
        limit);
}

void TapPanel(int panel, int x, int y) {
    SendPanelPacket(panel, 1, x, y);
    SendPanelPacket(panel, 4, x, y);
}
