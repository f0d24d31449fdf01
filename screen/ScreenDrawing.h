#pragma once

#include <X11/Xlib.h>

// The pixel of a named colour in the default colormap of screen 0.
unsigned long UseColor(Display *d, const char *color);

// The instruction text in black, at a sixth of the calibration area's width
// and height from its origin.
void HoseiDisplayMessage(Display *d, Window w, GC gc, Font f1);

// The red cross of calibration point hosPointNum, in the calibration area.
void DrawMaker(Display *d, Window w, GC gc, int hosPointNum);

// Limits the drawing to the calibration area: nothing shows outside it,
// not even a cross's cap on a small area.
void ClipToArea(Display *d, GC gc);
