#include "WholeMapDrawing.h"

#include "check/MessageFont.h"
#include "fit/MapTargets.h"

#include <cstdio>
#include <cstring>

namespace {

// The cross's arms, as the calibration programs draw theirs.
constexpr int ArmLength = 10;

unsigned long Pixel(Display *d, const char *name) {
    XColor exact{}, shown{};
    XAllocNamedColor(d, DefaultColormap(d, 0), name, &shown, &exact);
    return shown.pixel;
}

void Line(const MapScreen &s, int x, int y, const char *text) {
    XDrawString(s.d, s.w, s.gc, x, y, text, static_cast<int>(std::strlen(text)));
}

} // namespace

MapScreen OpenMapScreen(Display *d, const ScreenArea &area) {
    MapScreen s{d, area, None, nullptr, nullptr};
    Screen *screen = ScreenOfDisplay(d, 0);
    s.w = XCreateSimpleWindow(d, screen->root, 0, 0, screen->width, screen->height, 0,
                              screen->black_pixel, screen->white_pixel);
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    XChangeWindowAttributes(d, s.w, CWOverrideRedirect, &attributes);
    // Presses too: the window takes the implicit grab of every touch that
    // starts on it, so that no touch of the calibration reaches another.
    XSelectInput(d, s.w, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask);
    XMapRaised(d, s.w);
    s.gc = XCreateGC(d, s.w, 0, nullptr);
    s.font = LoadMessageFont(d);
    if (s.font)
        XSetFont(d, s.gc, s.font->fid);
    XSetInputFocus(d, s.w, RevertToParent, CurrentTime);
    XSync(d, False);
    return s;
}

void DrawMapTarget(const MapScreen &s, int target, TargetWhy why, int secondsLeft) {
    const ScreenArea &a = s.area;
    XClearWindow(s.d, s.w);
    XSetForeground(s.d, s.gc, Pixel(s.d, "Black"));
    const int line = s.font ? s.font->ascent + s.font->descent : 16;
    // The text in the area's middle band, away from every target.
    const int x = a.x + a.width / 4, y = a.y + a.height / 3;
    Line(s, x, y,
         why == TargetWhy::Again ? "That touch was off its cross: touch the cross again, at its "
                                   "centre"
         : why == TargetWhy::All ? "The touches did not agree with one another: touch each cross "
                                   "again, at its centre"
                                 : "Touch the cross, at its centre");
    char text[160];
    std::snprintf(text, sizeof text, "Cross %d of %d", target + 1, MapTargetCount);
    Line(s, x, y + 2 * line, text);
    // In grey, apart from what a touch changes: it changes by itself.
    XSetForeground(s.d, s.gc, Pixel(s.d, "gray40"));
    std::snprintf(text, sizeof text,
                  "Without a touch the calibration stops in %d s, and the calibration in effect "
                  "stays",
                  secondsLeft);
    Line(s, x, y + 3 * line, text);
    const PlanePoint at = MapTarget(target);
    const int tx = a.x + static_cast<int>(at.x * a.width),
              ty = a.y + static_cast<int>(at.y * a.height);
    XSetForeground(s.d, s.gc, Pixel(s.d, "red"));
    XSetLineAttributes(s.d, s.gc, 3, LineSolid, CapRound, JoinRound);
    XDrawLine(s.d, s.w, s.gc, tx - ArmLength, ty, tx + ArmLength, ty);
    XDrawLine(s.d, s.w, s.gc, tx, ty - ArmLength, tx, ty + ArmLength);
    XSetLineAttributes(s.d, s.gc, 1, LineSolid, CapRound, JoinRound);
    XFlush(s.d);
}

void CloseMapScreen(MapScreen &s) {
    XDestroyWindow(s.d, s.w);
    if (s.font)
        XFreeFont(s.d, s.font);
    XFreeGC(s.d, s.gc);
    XSync(s.d, False);
    s.w = None;
}
