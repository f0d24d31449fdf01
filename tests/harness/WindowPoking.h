#pragma once

#include <X11/Xlib.h>
#include <vector>

// The calibration window if it is on the screen now: the mapped
// override-redirect child of the root window. None otherwise.
Window FindCalibrationWindow(Display *dpy);

// The mapped override-redirect children of the root window now.
std::vector<Window> OverrideRedirectWindows(Display *dpy);

// One of them that is none of `before`: the window of a program started
// since, such as zelcal-apply's check. None where there is none.
Window NewOverrideRedirectWindow(Display *dpy, const std::vector<Window> &before);

// A black block drawn straight onto `w` at (500, 100), 60 pixels square, and
// then an exposure of a different, small part of it: a program that redraws
// its whole window on every exposure clears the block.
void SpoilAndExpose(Display *dpy, Window w);
