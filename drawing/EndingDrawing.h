#pragma once

#include "EndingLayout.h"
#include "ScreenFont.h"

// An ending laid out for its area at the size its monitor reads at arm's
// length (see MonitorSize), with the fonts it is drawn in.
struct EndingPicture {
    EndingLayout layout;
    // The fonts the layout asked for, by pixel size, kept until it is freed.
    static constexpr int Fonts = 4;
    Display *d;
    int sizes[Fonts];
    XftFont *fonts[Fonts];
    int next;
};

void PrepareEnding(Display *d, const ScreenArea &area, const char *title, const char *reason,
                   EndingPicture &picture);

// Draws it on `canvas`, over what is there.
void DrawEnding(TextCanvas &canvas, EndingPicture &picture);

void FreeEnding(EndingPicture &picture);
