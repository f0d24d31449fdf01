#pragma once

#include <X11/Xlib.h>

// The server's RandR, as far as hearing of its changes goes: whether it is
// there, its requests' major code and its first event's code.
struct RandR {
    bool present;
    int opcode;
    int eventBase;
};

// Asks to hear of every change that can move the calibration area: RandR's
// screen-change notification (monitors, outputs, CRTCs, the primary), and
// the root window's own events, of which a change of size and of a user's
// monitors (xrandr --setmonitor sends nothing else) come as ConfigureNotify;
// `rootEvents` may add PropertyChangeMask for the records zelcal-apply
// keeps there. No round trip.
void WatchLayoutChanges(Display *d, const RandR &randr, long rootEvents);

// Whether the event tells of such a change: RandR's notification, the root
// window configured, or one of the `count` properties `records` of the root
// window changed.
bool IsLayoutChange(const RandR &randr, const XEvent &event, Window root, const Atom *records,
                    int count);
