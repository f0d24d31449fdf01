#pragma once

#include "layout/ScreenArea.h"

#include <X11/Xlib.h>

// The countdown drawn as a bar that empties from the right, beside the
// seconds said in words: a person sees at a glance how much time is left.
struct CountdownBar {
    ScreenArea outline; // the whole bar, its frame included
    int filled;         // how much of its inside is full, in pixels from its left
};

// A bar `width` by `height` pixels, its top middle at (middle, top), with
// `left` of `total` milliseconds to go: full at the start, empty at the end,
// in whole pixels, never more than full nor less than empty.
CountdownBar CountdownBarOf(int middle, int top, int width, int height, long left, long total);

// Draws it, frame and inside, over what was there: a bar redrawn as time
// goes leaves nothing of the last.
void DrawCountdownBar(Display *d, Drawable drawable, GC gc, const CountdownBar &bar);
