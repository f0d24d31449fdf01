#pragma once

#include "harness/ScreenImage.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>
#include <string>

// What the check's words must show at its first cross, with its whole time
// to go (its clock stopped): the whole screen white, and on the calibration
// area `area` the message, the countdown's words, which cross of the four,
// and the full bar, as drawing/CheckScreenText lays them out for the area's
// monitor, drawn by the server of `dpy`, off screen. The crosses and their
// rings, at the corners, are not drawn.
ScreenImage ExpectedCheckWords(Display *dpy, const ScreenArea &area, const std::string &message,
                               const std::string &countdown);
