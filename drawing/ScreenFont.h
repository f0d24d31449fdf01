#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

// zelcal's own screens write in a scalable sans-serif font, through Xft and
// fontconfig, at any pixel size: DejaVu Sans, which the package depends on,
// else the sans-serif font fontconfig prefers; where fontconfig finds no
// font at all, the server's own "fixed", as no such screen is a place to
// end on a font. nullptr only where neither loads.
XftFont *OpenScreenFont(Display *d, int pixels);
void CloseScreenFont(Display *d, XftFont *font);

// How wide `length` bytes of `text` (UTF-8) are in `font`, in pixels.
int ScreenTextWidth(Display *d, XftFont *font, const char *text, int length);

// Where zelcal's screens draw their text: a window or a pixmap of screen 0,
// and its colours.
struct TextCanvas {
    Display *d;
    XftDraw *draw;
    XftColor ink;   // the text: black
    XftColor quiet; // what tells how to go on: a dark grey
};
TextCanvas OpenTextCanvas(Display *d, Drawable drawable);
void CloseTextCanvas(TextCanvas &canvas);

// One line of text, its baseline at (x, baseline).
void DrawTextLine(TextCanvas &canvas, XftFont *font, const XftColor &colour, int x, int baseline,
                  const char *text);

// A measure for text/TextWrap: `font` is a FontOnDisplay.
struct FontOnDisplay {
    Display *d;
    XftFont *font;
};
int MeasureOnDisplay(const char *text, int length, void *font);
