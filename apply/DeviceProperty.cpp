#include "DeviceProperty.h"

#include <X11/extensions/XInput2.h>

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
    if (shape.type != None && shape.format > 0)
        shape.items = bytesAfter / (shape.format / 8);
    return shape;
}
