/*
 * Turns simulated actions into XTEST requests, or a pointer warp, and flushes Xlib's buffer so
 * they leave for the server at once; nothing here waits until the server has processed them.
 */
#include "FakeInput.h"

#include <X11/extensions/XTest.h>

void MovePointer(Display *dpy, int x, int y) {
    XTestFakeMotionEvent(dpy, 0, x, y, CurrentTime);
    XFlush(dpy);
}

void MovePointerToScreen(Display *dpy, int screen, int x, int y) {
    XWarpPointer(dpy, None, RootWindow(dpy, screen), 0, 0, 0, 0, x, y);
    XFlush(dpy);
}

void PressButton(Display *dpy, unsigned button) {
    XTestFakeButtonEvent(dpy, button, True, CurrentTime);
    XFlush(dpy);
}

void ReleaseButton(Display *dpy, unsigned button) {
    XTestFakeButtonEvent(dpy, button, False, CurrentTime);
    XFlush(dpy);
}

void Touch(Display *dpy, int x, int y, unsigned button) {
    MovePointer(dpy, x, y);
    PressButton(dpy, button);
    ReleaseButton(dpy, button);
}

void TapKey(Display *dpy, KeySym key, KeySym modifier) {
    // NoSymbol, or a modifier the keyboard map lacks, gives keycode 0, and the key is then tapped
    // alone; otherwise the modifier goes down first and up last.
    KeyCode modifierCode = modifier == NoSymbol ? 0 : XKeysymToKeycode(dpy, modifier);
    KeyCode code = XKeysymToKeycode(dpy, key);
    if (modifierCode)
        XTestFakeKeyEvent(dpy, modifierCode, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (modifierCode)
        XTestFakeKeyEvent(dpy, modifierCode, False, CurrentTime);
    XFlush(dpy);
}
