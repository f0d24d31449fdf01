#pragma once

#include "TextSize.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>

// The size of the monitor that shows `area` (the one of that very area,
// else the one its middle is on), as RandR has it: one round trip. The
// area's own pixels, and 0 by 0 millimetres, where the server does not know,
// or has no RandR 1.5.
MonitorSize MonitorShowing(Display *d, const ScreenArea &area);

// The font's pixel size that reads at arm's length on that monitor (see
// TextSize).
int ReadableTextPixelsOn(Display *d, const ScreenArea &area);
