#pragma once

#include <X11/Xlib.h>

// The calibration window if it is on the screen now: the mapped
// override-redirect child of the root window. None otherwise.
Window FindCalibrationWindow(Display *dpy);

// A black block drawn straight onto `w` at (500, 100), 60 pixels square, and
// then an exposure of a different, small part of it: a program that redraws
// its whole window on every exposure clears the block.
void SpoilAndExpose(Display *dpy, Window w);
