#pragma once

#include <X11/Xlib.h>

// The font a window of the check's kind writes in: the settings file's, or
// the server's own "fixed" where the server has none of that name, as no
// such window is a place to end on a font. nullptr where neither loads.
XFontStruct *LoadMessageFont(Display *d);
