#pragma once

#include <X11/Xlib.h>

// Asks to hear of every change that can move the calibration area: RandR's
// screen-change notification (monitors, outputs, CRTCs, the primary), and
// the root window's own events, of which a change of size and of a user's
// monitors (xrandr --setmonitor sends nothing else) come as ConfigureNotify;
// `rootEvents` may add PropertyChangeMask for the recorded monitor. No round
// trip.
void WatchLayoutChanges(Display *d, long rootEvents);

// Whether the event tells of such a change: RandR's notification, the root
// window configured, or the property `record` of the root window changed.
bool IsLayoutChange(Display *d, const XEvent &event, Atom record);

// Takes every layout change already queued, so that a burst of them (one
// xrandr call sends several) is looked at once.
void DrainLayoutChanges(Display *d, Atom record);

// Reads the size of screen 0 afresh into Xlib's record of it, which nothing
// else updates without libXrandr. One round trip.
void RefreshScreenSize(Display *d);
