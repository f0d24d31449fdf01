#pragma once

#include "layout/ScreenArea.h"

#include <X11/Xlib.h>

// How zelcal ended, shown where the user looks, for a session started from
// a menu, with no terminal to read a line on: a full-screen window on
// screen 0, the title and the reason in the settings file's font on the
// calibration area, until a touch (or a click, or any key) dismisses it or
// `seconds` pass. The window is gone again when it returns.
void ShowEnding(Display *d, const ScreenArea &area, const char *title, const char *reason,
                int seconds);

// The reason's lines as they fit `width` pixels: each as many whole words
// as fit, a word longer than the width on a line of its own. `measure`
// gives a text's width. How many lines, at most `most`, each at most
// `size` - 1 bytes.
int WrapText(const char *text, int width, int (*measure)(const char *text, int length, void *font),
             void *font, char (*lines)[256], int most);
