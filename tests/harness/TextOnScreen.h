#pragma once

#include <X11/Xlib.h>
#include <string>

// Whether `window` (of the screen's size, at its origin) shows `text` now,
// anywhere, drawn in black in `font` as a user reads it, in lines as wide
// as `width` pixels at most, each whole on the window.
bool ShowsText(Display *dpy, Window window, const std::string &text, int width,
               const std::string &font = "-*-*-*-R-*-*-14-*");
