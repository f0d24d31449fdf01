#include "TextOnScreen.h"

#include "ScreenImage.h"
#include "text/TextWrap.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int Width(const char *text, int length, void *font) {
    return XTextWidth(static_cast<XFontStruct *>(font), text, length);
}

// A line as the server draws it in `font`: its black pixels, from the
// first, as offsets in a picture `stride` wide.
struct Stamp {
    int width = 0, height = 0;
    std::vector<std::pair<int, int>> black; // (x, y), the first at (0, 0)
};

Stamp StampOf(Display *dpy, XFontStruct *font, const char *line) {
    Stamp stamp;
    const int length = static_cast<int>(std::strlen(line));
    const int W = XTextWidth(font, line, length) + 2, H = font->ascent + font->descent;
    Screen *screen = ScreenOfDisplay(dpy, 0);
    Pixmap canvas = XCreatePixmap(dpy, screen->root, W, H, DefaultDepth(dpy, 0));
    GC gc = XCreateGC(dpy, canvas, 0, nullptr);
    XSetForeground(dpy, gc, screen->white_pixel);
    XFillRectangle(dpy, canvas, gc, 0, 0, W, H);
    XSetForeground(dpy, gc, screen->black_pixel);
    XSetFont(dpy, gc, font->fid);
    XDrawString(dpy, canvas, gc, 0, font->ascent, line, length);
    XImage *read = XGetImage(dpy, canvas, 0, 0, W, H, AllPlanes, ZPixmap);
    int firstX = -1, firstY = -1;
    for (int y = 0; read && y < H; ++y)
        for (int x = 0; x < W; ++x)
            if ((XGetPixel(read, x, y) & 0xffffff) == 0) {
                if (firstX < 0) {
                    firstX = x;
                    firstY = y;
                }
                stamp.black.emplace_back(x - firstX, y - firstY);
            }
    if (read)
        XDestroyImage(read);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, canvas);
    stamp.width = W;
    stamp.height = H;
    return stamp;
}

// Whether the picture holds the stamp's black pixels somewhere, with white
// where the stamp is white within its box.
bool Holds(const ScreenImage &image, const Stamp &stamp) {
    if (stamp.black.empty())
        return false;
    std::vector<bool> isBlack;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto &[x, y] : stamp.black) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const int boxW = maxX - minX + 1, boxH = maxY - minY + 1;
    isBlack.assign(static_cast<std::size_t>(boxW) * boxH, false);
    for (const auto &[x, y] : stamp.black)
        isBlack[static_cast<std::size_t>(y - minY) * boxW + (x - minX)] = true;
    const auto pixel = [&](int x, int y) {
        return image.pixels[static_cast<std::size_t>(y) * image.width + x];
    };
    for (int y = -minY; y + maxY < image.height; ++y)
        for (int x = -minX; x + maxX < image.width; ++x) {
            if (pixel(x, y) != 0)
                continue;
            bool all = true;
            for (int by = 0; all && by < boxH; ++by)
                for (int bx = 0; all && bx < boxW; ++bx) {
                    const unsigned long shown = pixel(x + minX + bx, y + minY + by);
                    all =
                        isBlack[static_cast<std::size_t>(by) * boxW + bx] ? shown == 0 : shown != 0;
                }
            if (all)
                return true;
        }
    return false;
}

} // namespace

bool ShowsText(Display *dpy, Window window, const std::string &text, int width,
               const std::string &font) {
    XFontStruct *loaded = XLoadQueryFont(dpy, font.c_str());
    if (!loaded)
        return false;
    char lines[16][WrappedLineSize];
    const int count = WrapText(text.c_str(), width, Width, loaded, lines, 16);
    const ScreenImage image = CaptureWindow(dpy, window);
    bool all = count > 0 && image.width > 0;
    for (int i = 0; all && i < count; ++i)
        all = Holds(image, StampOf(dpy, loaded, lines[i]));
    XFreeFont(dpy, loaded);
    return all;
}
