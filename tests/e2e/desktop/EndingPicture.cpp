#include "EndingPicture.h"

#include "text/TextWrap.h"

#include <X11/Xutil.h>

#include <cstring>

namespace {

int Width(const char *text, int length, void *font) {
    return XTextWidth(static_cast<XFontStruct *>(font), text, length);
}

} // namespace

ScreenImage ExpectedEnding(Display *dpy, const ScreenArea &area, const std::string &title,
                           const std::string &reason, const std::string &font) {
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
    XColor exact{}, black{};
    XAllocNamedColor(dpy, DefaultColormap(dpy, 0), "Black", &black, &exact);
    XSetForeground(dpy, gc, black.pixel);
    XFontStruct *loaded = XLoadQueryFont(dpy, font.c_str());
    XSetFont(dpy, gc, loaded->fid);
    const int x = area.x + area.width / 12, y = area.y + area.height / 6;
    XDrawString(dpy, canvas, gc, x, y, title.c_str(), static_cast<int>(title.size()));
    char lines[16][WrappedLineSize];
    const int count = WrapText(reason.c_str(), area.width * 5 / 6, Width, loaded, lines, 16);
    const int line = loaded->ascent + loaded->descent;
    for (int i = 0; i < count; ++i)
        XDrawString(dpy, canvas, gc, x, y + (i + 2) * line, lines[i],
                    static_cast<int>(std::strlen(lines[i])));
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
    XFreeFont(dpy, loaded);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, canvas);
    return image;
}
