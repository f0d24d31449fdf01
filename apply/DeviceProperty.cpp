/*
 * Reads XInput 2 device properties, either their shape alone or a whole string, and frees Xlib's
 * reply buffer before returning.
 */
#include "DeviceProperty.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <cstring>

PropertyShape ShapeOfProperty(Display *d, int deviceId, Atom property) {
    PropertyShape shape{None, 0, 0};
    if (property == None)
        return shape;
    unsigned long items = 0, bytesAfter = 0;
    unsigned char *data = nullptr;
    // Asking for no data at all: the server still says what there is.
    XIGetProperty(d, deviceId, property, 0, 0, False, AnyPropertyType, &shape.type, &shape.format,
                  &items, &bytesAfter, &data);
    if (data)
        XFree(data);
    // With nothing fetched, bytesAfter is the whole length: 36 bytes of format 32 make 36 / 4 = 9
    // items.
    if (shape.type != None && shape.format > 0)
        shape.items = bytesAfter / (shape.format / 8);
    return shape;
}

bool StringProperty(Display *d, int deviceId, const char *name, char *text, unsigned size) {
    text[0] = '\0';
    const Atom property = XInternAtom(d, name, True);
    if (property == None || size == 0)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, bytesAfter = 0;
    unsigned char *data = nullptr;
    // The length counts 4-byte units, rounded up: size 10 asks for 3 units, 12 bytes, so `items <
    // size` below must still keep room for the terminator.
    XIGetProperty(d, deviceId, property, 0, (size + 3) / 4, False, XA_STRING, &type, &format,
                  &items, &bytesAfter, &data);
    const bool whole = type == XA_STRING && format == 8 && bytesAfter == 0 && items < size;
    if (whole) {
        std::memcpy(text, data, items);
        text[items] = '\0';
    }
    if (data)
        XFree(data);
    return whole;
}
