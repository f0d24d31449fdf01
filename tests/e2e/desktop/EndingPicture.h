#pragma once

#include "harness/ScreenImage.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>
#include <string>

// What zelcal's ending must show: the whole screen white, and on the
// calibration area `area` the title, the reason and the cue laid out as
// drawing/EndingLayout lays them out for the area's monitor, drawn by the
// server of `dpy`, off screen. Where the layout puts them is tested apart
// (ScreenTextTest).
ScreenImage ExpectedEnding(Display *dpy, const ScreenArea &area, const std::string &title,
                           const std::string &reason);
