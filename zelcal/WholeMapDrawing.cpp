/*
 * Draws the calibration's full-screen window and keeps what later drawing needs in a MapScreen.
 * OpenMapScreen fills it and must come first; DrawMapTarget then repaints everything for one
 * target and sets barTop, which DrawMapCountdown needs to redraw the bar alone between targets.
 * The shownLeft field links the two: it holds the time the bar was last drawn for, or -1 when no
 * bar is on the window. CloseMapScreen ends the use of the window, font and graphics context.
 */
#include "WholeMapDrawing.h"

#include "check/CheckVerdict.h"
#include "drawing/CentredText.h"
#include "drawing/CountdownBar.h"
#include "drawing/MonitorSize.h"
#include "drawing/NamedPixel.h"
#include "fit/MapTargets.h"
#include "text/Translation.h"

#include <cstdio>

namespace {

// The cross's arms, as the calibration programs draw theirs.
constexpr int ArmLength = 10;

const char *WordsFor(TargetWhy why) {
    switch (why) {
    case TargetWhy::Again:
        return _("That touch was off its cross. Touch the cross again, at its centre.");
    case TargetWhy::All:
        return _("The touches did not agree with one another. Touch each cross again, at its "
                 "centre.");
    // Next leaves the switch for the plain wording below, which also covers a value outside the
    // enumeration.
    case TargetWhy::Next:
        break;
    }
    return _("Touch the cross, at its centre.");
}

} // namespace

MapScreen OpenMapScreen(Display *d, const ScreenArea &area) {
    MapScreen s{};
    s.d = d;
    s.area = area;
    Screen *screen = ScreenOfDisplay(d, 0);
    s.w = XCreateSimpleWindow(d, screen->root, 0, 0, screen->width, screen->height, 0,
                              screen->black_pixel, screen->white_pixel);
    XSetWindowAttributes attributes;
    // Set before mapping, so that no window manager intercepts the map request; the window is then
    // viewable at once, which XSetInputFocus below requires.
    attributes.override_redirect = True;
    XChangeWindowAttributes(d, s.w, CWOverrideRedirect, &attributes);
    // Presses too: the window takes the implicit grab of every touch that
    // starts on it, so that no touch of the calibration reaches another.
    XSelectInput(d, s.w, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask);
    XMapRaised(d, s.w);
    s.gc = XCreateGC(d, s.w, 0, nullptr);
    const int pixels = ReadableTextPixelsOn(d, area);
    s.font = OpenScreenFont(d, pixels);
    s.canvas = OpenTextCanvas(d, s.w);
    s.barWidth = area.width / 3;
    // Half the text size, but at least 6 pixels: text of 20 gives 10, text of 10 gives 6 instead
    // of 5.
    s.barHeight = pixels / 2 > 6 ? pixels / 2 : 6;
    s.shownLeft = -1;
    XSetInputFocus(d, s.w, RevertToParent, CurrentTime);
    XSync(d, False);
    return s;
}

void DrawMapTarget(MapScreen &s, int target, TargetWhy why, long left, long total) {
    const ScreenArea &a = s.area;
    XClearWindow(s.d, s.w);
    // The words in the area's middle band, between the rows of targets.
    const int middle = a.x + a.width / 2, width = a.width * 2 / 3;
    // Each text call returns where the next may start, so the bar follows wrapped words. Without a
    // font the words are skipped and the bar sits here, a quarter down the area.
    int top = a.y + a.height / 4;
    if (s.font) {
        const int line = s.font->ascent + s.font->descent;
        char which[64], countdown[160];
        std::snprintf(which, sizeof which, _("Cross %d of %d"), target + 1, MapTargetCount);
        // In grey, apart from what a touch changes: it changes by itself.
        std::snprintf(countdown, sizeof countdown,
                      _("Without a touch, the calibration stops in %d\xc2\xa0s and the one in "
                        "effect stays. The e key stops it now."),
                      SecondsShown(left));
        top = DrawCentredText(s.d, &s.canvas, &s.canvas.ink, s.font, middle, width, top,
                              WordsFor(why));
        top = DrawCentredText(s.d, &s.canvas, &s.canvas.ink, s.font, middle, width, top, which);
        top += line / 2;
        top =
            DrawCentredText(s.d, &s.canvas, &s.canvas.quiet, s.font, middle, width, top, countdown);
        top += line / 2;
    }
    s.barTop = top;
    const PlanePoint at = MapTarget(target);
    // Fractions of the area become window pixels: with a.x 1920, a width of 1000 and at.x 0.5, tx
    // is 2420.
    const int tx = a.x + static_cast<int>(at.x * a.width);
    const int ty = a.y + static_cast<int>(at.y * a.height);
    XSetForeground(s.d, s.gc, NamedPixel(s.d, "red"));
    XSetLineAttributes(s.d, s.gc, 3, LineSolid, CapRound, JoinRound);
    XDrawLine(s.d, s.w, s.gc, tx - ArmLength, ty, tx + ArmLength, ty);
    XDrawLine(s.d, s.w, s.gc, tx, ty - ArmLength, tx, ty + ArmLength);
    XSetLineAttributes(s.d, s.gc, 1, LineSolid, CapRound, JoinRound);
    // The clearing above wiped the bar too; without this reset an unchanged length would count as
    // already drawn and leave it missing.
    s.shownLeft = -1;
    DrawMapCountdown(s, left, total);
    XFlush(s.d);
}

void DrawMapCountdown(MapScreen &s, long left, long total) {
    const int middle = s.area.x + s.area.width / 2;
    const CountdownBar bar = CountdownBarOf(middle, s.barTop, s.barWidth, s.barHeight, left, total);
    // Compares with the last bar drawn, not the last call: shownLeft stays put on a skip, so steps
    // under a pixel add up until one shows.
    if (s.shownLeft >= 0 &&
        CountdownBarOf(middle, s.barTop, s.barWidth, s.barHeight, s.shownLeft, total).filled ==
            bar.filled)
        return;
    s.shownLeft = left;
    DrawCountdownBar(s.d, s.w, s.gc, bar);
    XFlush(s.d);
}

void CloseMapScreen(MapScreen &s) {
    // The canvas was opened on the window, so it is closed while the window still exists.
    CloseTextCanvas(s.canvas);
    CloseScreenFont(s.d, s.font);
    s.font = nullptr;
    XDestroyWindow(s.d, s.w);
    XFreeGC(s.d, s.gc);
    XSync(s.d, False);
    s.w = None;
}
