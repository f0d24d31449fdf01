#include "EndingPicture.h"

#include "drawing/EndingDrawing.h"

ScreenImage ExpectedEnding(Display *dpy, const ScreenArea &area, const std::string &title,
                           const std::string &reason) {
    return ExpectedEnding(dpy, area, EndingWords{title.c_str(), reason.c_str(), "", nullptr});
}

ScreenImage ExpectedEnding(Display *dpy, const ScreenArea &area, const EndingWords &words) {
    Screen *screen = ScreenOfDisplay(dpy, 0);
    // The screen's size as the server has it now: Xlib's own record of it
    // stays as it was when the connection opened, whatever turned since.
    Window root;
    int rootX, rootY;
    unsigned width, height, border, depth;
    XGetGeometry(dpy, screen->root, &root, &rootX, &rootY, &width, &height, &border, &depth);
    const int W = static_cast<int>(width), H = static_cast<int>(height);
    Pixmap canvas = XCreatePixmap(dpy, screen->root, W, H, DefaultDepth(dpy, 0));
    GC gc = XCreateGC(dpy, canvas, 0, nullptr);
    XSetForeground(dpy, gc, screen->white_pixel);
    XFillRectangle(dpy, canvas, gc, 0, 0, W, H);
    EndingPicture picture;
    PrepareEnding(dpy, area, words, picture);
    TextCanvas text = OpenTextCanvas(dpy, canvas);
    DrawEnding(text, picture, canvas, gc);
    CloseTextCanvas(text);
    FreeEnding(picture);
    ScreenImage image;
    image.width = W;
    image.height = H;
    image.pixels.resize(static_cast<std::size_t>(W) * H);
    XImage *read = XGetImage(dpy, canvas, 0, 0, W, H, AllPlanes, ZPixmap);
    for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px)
            image.pixels[static_cast<std::size_t>(py) * W + px] =
                XGetPixel(read, px, py) & 0xffffff;
    XDestroyImage(read);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, canvas);
    return image;
}

bool TryAgainPlace(Display *dpy, const ScreenArea &area, const EndingWords &words, double &x,
                   double &y) {
    EndingPicture picture;
    PrepareEnding(dpy, area, words, picture);
    const EndingLayout &layout = picture.layout;
    x = layout.againX + layout.againWidth / 2.0;
    y = layout.againY + layout.againHeight / 2.0;
    const bool offered = layout.againWidth > 0;
    FreeEnding(picture);
    return offered;
}
