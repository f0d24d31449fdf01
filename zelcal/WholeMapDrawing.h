#pragma once

#include "layout/ScreenArea.h"

#include <X11/Xlib.h>

// The screen of a calibration of the whole map: a full-screen window on
// screen 0, as the calibration programs show, with one target at a time on
// the calibration area, what to do there, and the seconds left.
struct MapScreen {
    Display *d;
    ScreenArea area;
    Window w;
    GC gc;
    XFontStruct *font;
};

// Why a target shows: the next one, one touched again because its touch
// was off its cross, or every target again.
enum class TargetWhy { Next, Again, All };

MapScreen OpenMapScreen(Display *d, const ScreenArea &area);
void DrawMapTarget(const MapScreen &screen, int target, TargetWhy why, int secondsLeft);
void CloseMapScreen(MapScreen &screen);
