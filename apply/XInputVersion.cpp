/*
 * Looks for the extension first, then asks whether the server accepts version 2.0.
 */
#include "XInputVersion.h"

#include <X11/extensions/XInput2.h>

bool HasXInput2(Display *d) {
    int opcode, event, error;
    int major = 2, minor = 0;
    return XQueryExtension(d, "XInputExtension", &opcode, &event, &error) &&
           XIQueryVersion(d, &major, &minor) == Success;
}
