#pragma once

#include "ScreenImage.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>
#include <string>

// Whether `window` (of the screen's size, at its origin) shows `text` now,
// as zelcal's screens write a paragraph on the area: at the size the area's
// monitor reads at arm's length, in lines as wide as five sixths of it,
// each centred on it, in black; at whatever height.
bool ShowsText(Display *dpy, Window window, const ScreenArea &area, const std::string &text);

// The same on a picture of it read before.
bool ShowsText(const ScreenImage &shown, Display *dpy, const ScreenArea &area,
               const std::string &text);
