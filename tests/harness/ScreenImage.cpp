/*
 * Takes pictures of X drawables as plain RGB pixels, draws the pictures a test expects, and
 * compares the two. Expected pictures are drawn by the same server into a pixmap of the screen's
 * size and read back through the same path as the real screen, so fonts, line caps and colours
 * come out alike and can be compared exactly. The waiting functions capture again and again until
 * the picture matches or a red cross appears.
 */
#include "ScreenImage.h"

#include "WaitFor.h"

#include <X11/Xutil.h>
#include <cstdio>
#include <functional>
#include <png.h>

// Where the server refuses the read, the image comes back as it was constructed, with no pixels.
// For a window the rectangle must lie inside it and on the screen, or XGetImage fails with
// BadMatch.
ScreenImage ReadBack(Display *dpy, Drawable drawable, int width, int height) {
    ScreenImage image;
    XImage *x = XGetImage(dpy, drawable, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!x)
        return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    // The mask keeps the low 24 bits, so 0xffff0000 becomes 0xff0000. WritePng and WaitForRedCross
    // rely on this layout of red, green and blue.
    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px)
            image.pixels[static_cast<std::size_t>(y) * width + px] = XGetPixel(x, px, y) & 0xffffff;
    XDestroyImage(x);
    return image;
}

namespace {

// The screen's size as the server has it now: Xlib's own record of it
// stays as it was when the connection opened, whatever xrandr did since.
void ScreenSize(Display *dpy, int &width, int &height) {
    Window root;
    int x, y;
    unsigned w, h, border, depth;
    XGetGeometry(dpy, RootWindow(dpy, 0), &root, &x, &y, &w, &h, &border, &depth);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

// Returns the pixel of the colour the server really allocated, which is the nearest one the
// colormap can show, not the exact definition.
unsigned long NamedPixel(Display *dpy, const char *name) {
    XColor exact{}, shown{};
    XAllocNamedColor(dpy, DefaultColormap(dpy, 0), name, &shown, &exact);
    return shown.pixel;
}

} // namespace

ScreenImage DrawnOffScreen(Display *dpy, const std::function<void(Pixmap canvas, GC gc)> &draw) {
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
    // A new pixmap's contents are undefined, so it is filled before `draw` runs. The GC still has
    // white as its foreground then: `draw` must set its own colour to show anything.
    XSetForeground(dpy, gc, screen->white_pixel);
    XFillRectangle(dpy, canvas, gc, 0, 0, W, H);
    draw(canvas, gc);
    ScreenImage image = ReadBack(dpy, canvas, W, H);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, canvas);
    return image;
}

ScreenImage CaptureScreen(Display *dpy) {
    int W, H;
    ScreenSize(dpy, W, H);
    return ReadBack(dpy, RootWindow(dpy, 0), W, H);
}

ScreenImage ExpectedScreen(Display *dpy, const std::string &text, const std::string &font,
                           const ExpectedCross &cross) {
    int W, H;
    ScreenSize(dpy, W, H);
    return ExpectedScreenOnArea(dpy, text, font, cross, 0, 0, W, H);
}

// The picture is as large as the whole screen and white outside the area. The text is placed
// relative to the area, but the cross is given in screen coordinates and is not shifted by `x` and
// `y`.
ScreenImage ExpectedScreenOnArea(Display *dpy, const std::string &text, const std::string &font,
                                 const std::optional<ExpectedCross> &cross, int x, int y, int width,
                                 int height) {
    Screen *screen = ScreenOfDisplay(dpy, 0);
    int W, H;
    ScreenSize(dpy, W, H);
    Pixmap canvas = XCreatePixmap(dpy, screen->root, W, H, DefaultDepth(dpy, 0));
    GC gc = XCreateGC(dpy, canvas, 0, nullptr);
    XSetForeground(dpy, gc, screen->white_pixel);
    XFillRectangle(dpy, canvas, gc, 0, 0, W, H);

    // Nothing shows outside the area, not even a cross's cap on a small one.
    XRectangle clip{static_cast<short>(x), static_cast<short>(y),
                    static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
    // Set only after the white fill, which has to cover the whole canvas and not just the area.
    XSetClipRectangles(dpy, gc, 0, 0, &clip, 1, Unsorted);
    XSetForeground(dpy, gc, NamedPixel(dpy, "Black"));
    Font f = XLoadFont(dpy, font.c_str());
    XSetFont(dpy, gc, f);
    // The position is the left end of the text's baseline. An area 800 by 480 at (100, 0) puts it
    // at x = 100 + 133 = 233 and y = 80.
    XDrawString(dpy, canvas, gc, x + width / 6, y + height / 6, text.data(),
                static_cast<int>(text.size()));

    if (cross) {
        // Round caps reach beyond the end points of the lines, so width and cap style both count
        // in an exact comparison.
        XSetLineAttributes(dpy, gc, 3, LineSolid, CapRound, JoinRound);
        XSetForeground(dpy, gc, NamedPixel(dpy, "red"));
        XDrawLine(dpy, canvas, gc, cross->horizontalX1, cross->horizontalY, cross->horizontalX2,
                  cross->horizontalY);
        XDrawLine(dpy, canvas, gc, cross->verticalX, cross->verticalY1, cross->verticalX,
                  cross->verticalY2);
    }

    ScreenImage image = ReadBack(dpy, canvas, W, H);
    XUnloadFont(dpy, f);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, canvas);
    return image;
}

// Pictures of different sizes count as wholly different, by the larger one's pixels: an empty
// capture against 800 by 600 gives 480000. This also keeps the loop below within both arrays.
std::size_t CountDifferentPixels(const ScreenImage &a, const ScreenImage &b) {
    if (a.width != b.width || a.height != b.height)
        return a.pixels.size() > b.pixels.size() ? a.pixels.size() : b.pixels.size();
    std::size_t different = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        different += a.pixels[i] != b.pixels[i];
    return different;
}

namespace {

bool WaitForPicture(const std::function<ScreenImage()> &capture, const ScreenImage &expected,
                    const std::string &name) {
    // Kept outside the lambda so that the last capture is still there to be written and counted
    // after the wait gives up.
    ScreenImage shown;
    if (WaitFor([&] {
            shown = capture();
            return CountDifferentPixels(shown, expected) == 0;
        }))
        return true;
    WritePng(shown, name + "-shown.png");
    WritePng(expected, name + "-expected.png");
    std::fprintf(stderr, "%zu pixels differ; see %s-shown.png and %s-expected.png\n",
                 CountDifferentPixels(shown, expected), name.c_str(), name.c_str());
    return false;
}

} // namespace

bool WaitForScreen(Display *dpy, const ScreenImage &expected, const std::string &name) {
    return WaitForPicture([&] { return CaptureScreen(dpy); }, expected, name);
}

bool WaitForWindow(Display *dpy, Window window, const ScreenImage &expected,
                   const std::string &name) {
    // Reads as much of the window as `expected` covers, from its top left corner, so the sizes
    // agree whenever the read succeeds.
    return WaitForPicture([&] { return ReadBack(dpy, window, expected.width, expected.height); },
                          expected, name);
}

bool WritePng(const ScreenImage &image, const std::string &path) {
    std::vector<unsigned char> rgb;
    rgb.reserve(image.pixels.size() * 3);
    // Splits each pixel into three bytes, red first: 0x112233 becomes 0x11, 0x22, 0x33. The casts
    // drop the higher bits.
    for (unsigned long pixel : image.pixels) {
        rgb.push_back(static_cast<unsigned char>(pixel >> 16));
        rgb.push_back(static_cast<unsigned char>(pixel >> 8));
        rgb.push_back(static_cast<unsigned char>(pixel));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // The row stride of 0 tells libpng that the rows follow each other without padding, as they do
    // in `rgb`.
    return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// Asks for an area of the screen's size, so a window that does not cover the screen gives an empty
// picture too, like one that is gone.
ScreenImage CaptureWindow(Display *dpy, Window window) {
    int W, H;
    ScreenSize(dpy, W, H);
    // A window gone is no end of the tests: its picture is empty.
    XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    ScreenImage image = ReadBack(dpy, window, W, H);
    // Errors still on their way must arrive while the quiet handler is in place; Xlib's default
    // one ends the process.
    XSync(dpy, False);
    XSetErrorHandler(before);
    return image;
}

// Averages the positions of the pure red pixels, in the window's coordinates, which is the cross's
// centre when its arms are symmetric. Other pure red in the window would pull the result away.
std::optional<std::pair<double, double>> WaitForRedCross(Display *dpy, Window window,
                                                         std::chrono::milliseconds limit) {
    std::optional<std::pair<double, double>> found;
    WaitFor(
        [&] {
            const ScreenImage image = CaptureWindow(dpy, window);
            double sumX = 0, sumY = 0, count = 0;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    if (image.pixels[static_cast<std::size_t>(y) * image.width + x] == 0xff0000) {
                        sumX += x;
                        sumY += y;
                        ++count;
                    }
            // The half moves from a pixel's index to its middle: red at columns 10, 11 and 12
            // averages 11 and gives 11.5. Without the check, no red at all would divide zero by
            // zero.
            if (count > 0)
                found = std::make_pair(sumX / count + 0.5, sumY / count + 0.5);
            return found.has_value();
        },
        limit);
    return found;
}
