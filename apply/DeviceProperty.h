#pragma once

#include <X11/Xlib.h>

// What a device's property holds: its type (None where the device has no
// such property), the size of its items in bits, and how many there are.
struct PropertyShape {
    Atom type;
    int format;
    unsigned long items;
};

PropertyShape ShapeOfProperty(Display *d, int deviceId, Atom property);

// A device's STRING property, such as the "Device Node" a kernel device's
// driver gives it ("/dev/input/event5"); false where it has none.
bool StringProperty(Display *d, int deviceId, const char *name, char *text, unsigned size);
