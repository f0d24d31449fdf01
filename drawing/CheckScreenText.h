#pragma once

#include "CountdownBar.h"
#include "ScreenFont.h"
#include "layout/ScreenArea.h"

// The words of the check and its countdown, at the size the area's monitor
// reads at arm's length, centred on the area: the message, the seconds
// left, which cross of how many, and the bar that empties under them.
struct CheckScreenText {
    Display *d;
    Drawable drawable;
    ScreenArea area;
    XftFont *font;
    TextCanvas canvas;
    int barTop, barWidth, barHeight;
    long shownLeft; // the countdown as last drawn, in milliseconds
};

void OpenCheckScreenText(Display *d, Drawable drawable, const ScreenArea &area,
                         CheckScreenText &text);
void CloseCheckScreenText(CheckScreenText &text);

// The words and the bar, over a cleared window: `message`, `countdown`
// (the seconds left: "The previous calibration comes back in 12 s"), "Cross
// N of M", and the bar with `left` of `total` milliseconds to go.
void DrawCheckWords(CheckScreenText &text, GC gc, const char *message, const char *countdown,
                    int cross, int crosses, long left, long total);

// The bar alone, where it has emptied by a pixel or more since last drawn.
void DrawCheckCountdown(CheckScreenText &text, GC gc, long left, long total);
