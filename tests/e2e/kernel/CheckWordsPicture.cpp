#include "CheckWordsPicture.h"

#include "check/CheckVerdict.h"
#include "drawing/CheckScreenText.h"

ScreenImage ExpectedCheckWords(Display *dpy, const ScreenArea &area, const std::string &message,
                               const std::string &countdown) {
    Screen *screen = ScreenOfDisplay(dpy, 0);
    const int W = screen->width, H = screen->height;
    Pixmap canvas = XCreatePixmap(dpy, screen->root, W, H, DefaultDepth(dpy, 0));
    GC gc = XCreateGC(dpy, canvas, 0, nullptr);
    XSetForeground(dpy, gc, screen->white_pixel);
    XFillRectangle(dpy, canvas, gc, 0, 0, W, H);
    CheckScreenText text;
    OpenCheckScreenText(dpy, canvas, area, text);
    DrawCheckWords(text, gc, message.c_str(), countdown.c_str(), 1, CheckTargetCount, 1000, 1000);
    CloseCheckScreenText(text);
    ScreenImage image = ReadBack(dpy, canvas, W, H);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, canvas);
    return image;
}
