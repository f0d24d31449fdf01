#pragma once

#include "drawing/EndingLayout.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>

// How zelcal ended, shown where the user looks, for a session started from
// a menu, with no terminal to read a line on: a full-screen window on
// screen 0, the title, the reason and what to do next centred on the
// calibration area at a size read at arm's length, where offered the place
// to touch to try again, and at its foot the cue that a touch elsewhere
// closes it (see drawing/EndingLayout), until a touch (or a click, or any
// key) dismisses it or `seconds` pass. The window is gone again when it
// returns: Again where the touch was on the place to try again.
enum class EndingChoice { Closed, Again };
EndingChoice ShowEnding(Display *d, const ScreenArea &area, const EndingWords &words, int seconds);
