#pragma once

#include "TouchProgress.h"
#include "job/KernelAxisRange.h"

struct libevdev;

// The panel's touches as its kernel device reports them: the one witness
// of a touch that no process of the session can make up. The X server's
// and the compositor's drivers (libinput, evdev) read the device without a
// grab, and the kernel gives every reader its own copy of the events, so
// root reads them beside them.
//
// Single-touch panels tell a touch by BTN_TOUCH and ABS_X, ABS_Y; so do
// multi-touch ones, whose kernel driver reports the first finger there: a
// second finger down meanwhile is no touch of its own, and the touch ends
// once the last finger lifts. A multi-touch panel without those axes is
// read by the finger of its first slot.
struct PanelTouches {
    int fd;
    libevdev *device;
    bool legacy;           // by BTN_TOUCH, ABS_X and ABS_Y, else by the first slot
    bool ownTimes;         // the events carry the monotonic clock's times
    bool syncing;          // after SYN_DROPPED, the device's state is being read
    KernelAxisRange range; // the raw range of the axes read
    TouchProgress progress;
};

// Opens the node ("/dev/input/event5") read-only and non-blocking, without
// a grab, and reads the axes' range; 0, or the errno that kept it from being
// read (EACCES, say; EINVAL where the device reports no touch). A finger
// down already is no touch: when it went down is not known.
int OpenPanelTouches(const char *node, PanelTouches &panel);

// What to poll() for the events to come.
int PanelTouchesFd(const PanelTouches &panel);

enum class TouchRead {
    Touch,   // a touch ended: call again before polling, as more may be read
    Nothing, // no touch has ended since (a finger may be down)
    Gone,    // the device went: unplugged, or taken away
};

// Reads what has come, up to the end of the next touch, which it gives.
TouchRead NextPanelTouch(PanelTouches &panel, RawTouch &touch);

// Forgets everything that came before now: the touches that ended, and the
// finger down.
void ForgetPanelTouches(PanelTouches &panel);

void ClosePanelTouches(PanelTouches &panel);
