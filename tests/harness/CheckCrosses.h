#pragma once

#include <X11/Xlib.h>
#include <functional>

// The user at a check: touches its crosses in turn, each once it shows and
// where it shows, through `finger` (the cross's number from 0, and where it
// is on the screen). How many crosses were touched: fewer than the check
// has where its window went first, as after a touch that missed.
int TouchCheckCrosses(Display *dpy, Window check,
                      const std::function<void(int cross, double x, double y)> &finger);

// The user at zelcal's calibration of the whole map: touches the cross it
// shows through `finger` (the touch's number from 0, and where the cross
// is), waits for the screen to change (the next cross, or the same one
// shown again with other words), and so on until the window has gone (the
// map fitted, or the run stopped) or `most` touches were made. What it
// says is told by its wholly black and wholly red pixels: its countdown,
// which changes by itself, is grey. How many touches were made.
int TouchMapCrosses(Display *dpy, Window screen,
                    const std::function<void(int touch, double x, double y)> &finger,
                    int most = 24);
