#pragma once

#include "ScreenFont.h"

// `text` wrapped to `width` pixels (see text/TextWrap), each line centred
// on `middle`, the first one's top at `top`, in `font`, drawn in `colour`
// on `canvas`; with no canvas, nothing is drawn. Returns where a line after
// the last would start.
int DrawCentredText(Display *d, TextCanvas *canvas, const XftColor *colour, XftFont *font,
                    int middle, int width, int top, const char *text);
