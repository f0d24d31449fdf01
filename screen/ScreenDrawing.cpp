#include "ScreenDrawing.h"

#include "CrossGeometry.h"
#include "profile/BuiltInChoices.h"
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
    Screen *screen = ScreenOfDisplay(d, 0);
    XSetForeground(d, gc, UseColor(d, "Black"));
    XSetFont(d, gc, f1);
    XDrawString(d, w, gc, screen->width / 6, screen->height / 6, displaymessage,
                static_cast<int>(std::strlen(displaymessage)));
}

void DrawMaker(Display *d, Window w, GC gc, int hosPointNum) {
    Screen *screen = ScreenOfDisplay(d, 0);
    CrossArms arms = CrossArmsFor(Profile, screen->width, screen->height, hosPointNum);
    XSetForeground(d, gc, UseColor(d, "red"));
    XDrawLine(d, w, gc, arms.horizontalX1, arms.horizontalY, arms.horizontalX2, arms.horizontalY);
    XDrawLine(d, w, gc, arms.verticalX, arms.verticalY1, arms.verticalX, arms.verticalY2);
}
