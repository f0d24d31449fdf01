/*
 * Allocates a colour by name; a failed allocation gives pixel 0.
 */
#include "NamedPixel.h"

unsigned long NamedPixel(Display *d, const char *name) {
    XColor exact{}, shown{};
    XAllocNamedColor(d, DefaultColormap(d, 0), name, &shown, &exact);
    return shown.pixel;
}
