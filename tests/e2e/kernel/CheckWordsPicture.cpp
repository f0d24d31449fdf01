/*
 * Has the check's own text drawing paint into an off-screen pixmap, its text object opened before
 * and closed after the one drawing, and returns the picture.
 */
#include "CheckWordsPicture.h"

#include "check/CheckVerdict.h"
#include "drawing/CheckScreenText.h"

ScreenImage ExpectedCheckWords(Display *dpy, const ScreenArea &area, const std::string &message,
                               const std::string &countdown) {
    return DrawnOffScreen(dpy, [&](Pixmap canvas, GC gc) {
        CheckScreenText text;
        OpenCheckScreenText(dpy, canvas, area, text);
        DrawCheckWords(text, gc, message.c_str(), countdown.c_str(), 1, CheckTargetCount, 1000,
                       1000);
        CloseCheckScreenText(text);
    });
}
