/*
 * Tells whether a picture of a window holds a given paragraph, without reading any letters. The
 * paragraph is drawn by the same X server on a white pixmap as large as the picture, the box
 * around its ink is found, and that box is slid down the picture until every pixel matches. Only
 * the height is free: the columns must agree exactly.
 */
#include "TextOnScreen.h"

#include "drawing/CentredText.h"
#include "drawing/MonitorSize.h"
#include "drawing/ScreenFont.h"

#include <X11/Xutil.h>
#include <algorithm>

namespace {

constexpr unsigned long White = 0xffffff;

} // namespace

bool ShowsText(Display *dpy, Window window, const ScreenArea &area, const std::string &text) {
    return ShowsText(CaptureWindow(dpy, window), dpy, area, text);
}

bool ShowsText(const ScreenImage &shown, Display *dpy, const ScreenArea &area,
               const std::string &text) {
    if (shown.width == 0)
        return false;
    // The paragraph alone, drawn as the screens draw it, at the top of a
    // white picture of the window's size.
    Screen *screen = ScreenOfDisplay(dpy, 0);
    const int W = shown.width, H = shown.height;
    Pixmap canvas = XCreatePixmap(dpy, screen->root, W, H, DefaultDepth(dpy, 0));
    GC gc = XCreateGC(dpy, canvas, 0, nullptr);
    XSetForeground(dpy, gc, screen->white_pixel);
    // A new pixmap's contents are undefined, and whatever is not white counts as ink below.
    XFillRectangle(dpy, canvas, gc, 0, 0, W, H);
    XftFont *font = OpenScreenFont(dpy, ReadableTextPixelsOn(dpy, area));
    TextCanvas ink = OpenTextCanvas(dpy, canvas);
    // With no font nothing is inked, and the empty box below gives false.
    if (font)
        DrawCentredText(dpy, &ink, &ink.ink, font, area.x + area.width / 2, area.width * 5 / 6, 0,
                        text.c_str());
    CloseTextCanvas(ink);
    CloseScreenFont(dpy, font);
    XImage *read = XGetImage(dpy, canvas, 0, 0, W, H, AllPlanes, ZPixmap);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, canvas);
    if (!read)
        return false;
    // Where it inked, as a box.
    int left = W, right = -1, top = H, bottom = -1;
    std::vector<unsigned long> drawn(static_cast<std::size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Keeps the 24 colour bits, the form of the picture's own pixels.
            const unsigned long pixel = XGetPixel(read, x, y) & 0xffffff;
            drawn[static_cast<std::size_t>(y) * W + x] = pixel;
            if (pixel != White) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    XDestroyImage(read);
    // right is still -1 when no pixel was inked, so there is no box to look for.
    if (right < 0)
        return false;
    // The same box, pixel for pixel, anywhere down the window.
    for (int y = 0; y + (bottom - top) < H; ++y) {
        bool same = true;
        for (int by = top; same && by <= bottom; ++by)
            for (int bx = left; same && bx <= right; ++bx)
                same = shown.pixels[static_cast<std::size_t>(y + by - top) * W + bx] ==
                       drawn[static_cast<std::size_t>(by) * W + bx];
        if (same)
            return true;
    }
    return false;
}
