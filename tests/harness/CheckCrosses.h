#pragma once

#include <X11/Xlib.h>
#include <functional>

// The user at a check: touches its crosses in turn, each once it shows and
// where it shows, through `finger` (the cross's number from 0, and where it
// is on the screen). How many crosses were touched: fewer than the check
// has where its window went first, as after a touch that missed.
int TouchCheckCrosses(Display *dpy, Window check,
                      const std::function<void(int cross, double x, double y)> &finger);
