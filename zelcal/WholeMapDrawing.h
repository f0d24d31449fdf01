#pragma once

#include "drawing/CheckScreenText.h"
#include "layout/ScreenArea.h"

#include <X11/Xlib.h>

// The screen of a calibration of the whole map: a full-screen window on
// screen 0, as the calibration programs show, with one target at a time on
// the calibration area, what to do there in words read at arm's length,
// and the time left, said and as a bar that empties.
struct MapScreen {
    Display *d;
    ScreenArea area;
    Window w;
    GC gc;
    XftFont *font;
    TextCanvas canvas;
    int barTop, barWidth, barHeight;
    long shownLeft; // the bar as last drawn, in milliseconds
};

// Why a target shows: the next one, one touched again because its touch
// was off its cross, or every target again.
enum class TargetWhy { Next, Again, All };

MapScreen OpenMapScreen(Display *d, const ScreenArea &area);
// The whole screen: target `target` and its words, `left` of `total`
// milliseconds to go.
void DrawMapTarget(MapScreen &screen, int target, TargetWhy why, long left, long total);
// The bar alone, where it has emptied by a pixel or more.
void DrawMapCountdown(MapScreen &screen, long left, long total);
void CloseMapScreen(MapScreen &screen);
