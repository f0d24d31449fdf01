#pragma once

#include "CheckVerdict.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>

// The check that keeps a new calibration or lets the previous one come
// back: a full-screen window on screen 0, as the calibration programs show,
// with the check's words centred on the calibration area at a size read at
// arm's length (see drawing/), its crosses on it one after the other, each
// in the ring a touch must land in, and the seconds left, said and drawn
// as a bar that empties. Touch-only: a touch from the panel on each cross
// is all it takes.
struct CheckSetup {
    ScreenArea area;                  // the calibration area
    Target targets[CheckTargetCount]; // where on it the crosses are (see CheckTargets)
    int seconds;                      // for each cross, until the previous calibration comes back
    // The device whose touches count: the panel, on X. -1 on Xwayland,
    // where the compositor's touches come through stand-ins of its own:
    // any touch device's then, never a mouse's.
    int panel;
    // The user is to unplug the panel and plug it in again meanwhile (no
    // udev daemon adds it again for a new rule): its going is no end then.
    bool replugExpected = false;
    // Words for the user below the crosses' count, in lines as wide as
    // five sixths of the area (the replug asked for), until the panel has
    // gone and come back; nullptr for none.
    const char *notice = nullptr;
    // A test of the calibration in effect, which nothing follows: its
    // words say so, whatever the settings file says of the check.
    bool trial = false;
};

// Shows the check and waits for its end: a touch from the panel near each
// cross in turn (kept), one elsewhere (missed), the countdown, the e key, another window over it,
// the panel gone, or one of the session's signals, which are held while it runs. The window is gone
// again when it returns. A lost display ends the program through Xlib's handler, as the caller set
// it.
CheckOutcome RunTouchCheck(Display *d, const CheckSetup &setup);
