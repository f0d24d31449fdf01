#pragma once

#include <X11/Xlib.h>

// The pixel of the colour the X server knows by `name` ("red", "royal
// blue"), in screen 0's default colour map; the nearest it has.
unsigned long NamedPixel(Display *d, const char *name);
