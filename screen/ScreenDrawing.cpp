#include "ScreenDrawing.h"

#include "CalibrationScreen.h"
#include "CrossGeometry.h"
#include "MappingInUse.h"
#include "settings/MessageSettings.h"

#include <cstring>

unsigned long UseColor(Display *d, const char *color) {
    Screen *screen = ScreenOfDisplay(d, 0);
    // Where the name cannot be allocated the records stay zeroed, so the
    // colour falls back to pixel 0 rather than to whatever was on the stack.
    XColor c0{};
    XColor c1{};
    XAllocNamedColor(d, screen->cmap, color, &c1, &c0);
    return c1.pixel;
}

void HoseiDisplayMessage(Display *d, Window w, GC gc, Font f1) {
    const ScreenArea &area = calibrationArea;
    XSetForeground(d, gc, UseColor(d, "Black"));
    XSetFont(d, gc, f1);
    XDrawString(d, w, gc, area.x + area.width / 6, area.y + area.height / 6, displaymessage,
                static_cast<int>(std::strlen(displaymessage)));
}

void DrawMaker(Display *d, Window w, GC gc, int hosPointNum) {
    const ScreenArea &area = calibrationArea;
    CrossArms arms = CrossArmsFor(*calibrationProfile, area.width, area.height, hosPointNum);
    // Placed as on a screen of the area's size, then moved to where the
    // area is; the window is at the screen's origin.
    int x = area.x, y = area.y;
    XSetForeground(d, gc, UseColor(d, "red"));
    XDrawLine(d, w, gc, x + arms.horizontalX1, y + arms.horizontalY, x + arms.horizontalX2,
              y + arms.horizontalY);
    XDrawLine(d, w, gc, x + arms.verticalX, y + arms.verticalY1, x + arms.verticalX,
              y + arms.verticalY2);
}

void ClipToArea(Display *d, GC gc) {
    const ScreenArea &area = calibrationArea;
    XRectangle clip{static_cast<short>(area.x), static_cast<short>(area.y),
                    static_cast<unsigned short>(area.width),
                    static_cast<unsigned short>(area.height)};
    XSetClipRectangles(d, gc, 0, 0, &clip, 1, Unsorted);
}
