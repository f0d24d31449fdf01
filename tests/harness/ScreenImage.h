#pragma once

#include <X11/Xlib.h>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A picture of screen 0 as 0xRRGGBB pixels, row by row.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels;
};

ScreenImage CaptureScreen(Display *dpy);

// What `drawable` shows, `width` by `height` from its origin: a window, or
// a pixmap a picture was drawn in; empty where it cannot be read.
ScreenImage ReadBack(Display *dpy, Drawable drawable, int width, int height);

// What `draw` draws, with `gc`, on a white pixmap of screen 0's size as it
// is now: a picture drawn by the server of `dpy`, off screen.
ScreenImage DrawnOffScreen(Display *dpy, const std::function<void(Pixmap canvas, GC gc)> &draw);

// What a window of the screen's size at its origin shows, read from the
// window itself (Xwayland composes no screen to read); empty where the
// window has gone.
ScreenImage CaptureWindow(Display *dpy, Window window);

// The two arms of a cross, as end points.
struct ExpectedCross {
    int horizontalX1, horizontalX2, horizontalY;
    int verticalX, verticalY1, verticalY2;
};

// What the calibration screen must look like: white, `text` in black in the
// font `font` with its baseline at (W / 6, H / 6), and the red cross drawn
// 3 pixels wide with round caps. Drawn by this server, off screen.
ScreenImage ExpectedScreen(Display *dpy, const std::string &text, const std::string &font,
                           const ExpectedCross &cross);

// The same on a screen of several monitors: the text placed as on a screen
// of the size of the area at (x, y), width by height, moved to where the
// area is; everything else white, even where the text or the cross would
// reach beyond the area. `cross` is where it is on the screen; none while
// a run waits.
ScreenImage ExpectedScreenOnArea(Display *dpy, const std::string &text, const std::string &font,
                                 const std::optional<ExpectedCross> &cross, int x, int y, int width,
                                 int height);

std::size_t CountDifferentPixels(const ScreenImage &a, const ScreenImage &b);

// Waits until the screen shows `expected`; on failure leaves both pictures
// as PNG files named after `name` in the current directory and says so.
bool WaitForScreen(Display *dpy, const ScreenImage &expected, const std::string &name);

// The same for what a window shows, at the screen's origin and of its size:
// where the server composes the screen elsewhere (Xwayland), the window is
// read rather than the screen.
bool WaitForWindow(Display *dpy, Window window, const ScreenImage &expected,
                   const std::string &name);

bool WritePng(const ScreenImage &image, const std::string &path);

// Where a red cross is drawn on `window` (of the screen's size, at its
// origin), as a user sees it: the middle of its red pixels, in screen
// coordinates, at a pixel's centre. Waits for one to show, up to `limit`;
// nothing if none did. A window gone meanwhile is read as empty.
std::optional<std::pair<double, double>>
WaitForRedCross(Display *dpy, Window window,
                std::chrono::milliseconds limit = std::chrono::seconds(30));
