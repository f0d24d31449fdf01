#pragma once

#include "drawing/EndingLayout.h"
#include "harness/ScreenImage.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>
#include <string>

// What zelcal's ending must show: the whole screen white, and on the
// calibration area `area` the title, the line zelcal said (without
// "zelcal: ") as a sentence, and the cue laid out as
// drawing/EndingLayout lays them out for the area's monitor, drawn by the
// server of `dpy`, off screen. Where the layout puts them is tested apart
// (ScreenTextTest).
ScreenImage ExpectedEnding(Display *dpy, const ScreenArea &area, const std::string &title,
                           const std::string &line);

// The same of any ending's words: what to do next, and the place to touch
// to try again where it offers one.
ScreenImage ExpectedEnding(Display *dpy, const ScreenArea &area, const EndingWords &words);

// Where the middle of the place to touch to try again is on that ending,
// in the screen's pixels; false where it offers none.
bool TryAgainPlace(Display *dpy, const ScreenArea &area, const EndingWords &words, double &x,
                   double &y);
