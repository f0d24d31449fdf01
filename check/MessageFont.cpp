/*
 * Queries the server for "fixed" only after the configured font fails.
 */
#include "MessageFont.h"

#include "settings/MessageSettings.h"

XFontStruct *LoadMessageFont(Display *d) {
    XFontStruct *font = XLoadQueryFont(d, displayFont);
    return font ? font : XLoadQueryFont(d, "fixed");
}
