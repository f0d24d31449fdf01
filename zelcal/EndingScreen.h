#pragma once

#include "layout/ScreenArea.h"

#include <X11/Xlib.h>

// How zelcal ended, shown where the user looks, for a session started from
// a menu, with no terminal to read a line on: a full-screen window on
// screen 0, the title and the reason centred on the calibration area at a
// size read at arm's length, and at its foot the cue that a touch closes
// it (see drawing/EndingLayout), until a touch (or a click, or any key)
// dismisses it or `seconds` pass. The window is gone again when it
// returns.
void ShowEnding(Display *d, const ScreenArea &area, const char *title, const char *reason,
                int seconds);
