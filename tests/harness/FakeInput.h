#pragma once

#include <X11/Xlib.h>

// Input as a touch panel and keyboard would give it, through XTEST.

// A touch: the pointer moves to (x, y), the button goes down and comes up.
void Touch(Display *dpy, int x, int y, unsigned button = 1);
void MovePointer(Display *dpy, int x, int y);
// To (x, y) on another screen of the display, or back. XTEST motion stays on
// the screen the pointer is on, so this warps it.
void MovePointerToScreen(Display *dpy, int screen, int x, int y);
void PressButton(Display *dpy, unsigned button);
void ReleaseButton(Display *dpy, unsigned button);

// A key pressed and released, with the modifier key `modifier` (a keysym
// such as XK_Shift_L, or NoSymbol) held around it.
void TapKey(Display *dpy, KeySym key, KeySym modifier = NoSymbol);
