// The floor for any X program's first frame: the same full-screen window,
// one line drawn on the first exposure, nothing else. Built a second time
// with LOAD_DEFAULT_FONT, to show what opening the calibration screen's
// default font adds to it.

#include <X11/Xlib.h>

int main() {
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    Screen *screen = ScreenOfDisplay(d, 0);
#ifdef LOAD_DEFAULT_FONT
    XLoadFont(d, "-*-*-*-R-*-*-14-*");
#endif
    Window w = XCreateSimpleWindow(d, screen->root, 0, 0, screen->width, screen->height, 0,
                                   screen->black_pixel, screen->white_pixel);
    XSetWindowAttributes att;
    att.override_redirect = True;
    XChangeWindowAttributes(d, w, CWOverrideRedirect, &att);
    XSelectInput(d, w,
                 ExposureMask | Button1MotionMask | ButtonReleaseMask | ButtonPressMask |
                     KeyPressMask);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XEvent e;
    for (;;) {
        XNextEvent(d, &e);
        if (e.type == Expose) {
            XDrawLine(d, w, gc, 0, screen->height / 2, screen->width, screen->height / 2);
            XFlush(d);
        }
    }
}
