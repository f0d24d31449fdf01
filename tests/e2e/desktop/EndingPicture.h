#pragma once

#include "harness/ScreenImage.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>
#include <string>

// What zelcal's ending must show: the whole screen white, and on the
// calibration area `area`, in black in `font`, the title a twelfth of the
// area's width in and a sixth of its height down, and below it, after a
// line's gap, the reason in lines as wide as five sixths of the area. Drawn
// by the server of `dpy`, off screen.
ScreenImage ExpectedEnding(Display *dpy, const ScreenArea &area, const std::string &title,
                           const std::string &reason,
                           const std::string &font = "-*-*-*-R-*-*-14-*");
