#include "TransformationProperty.h"

#include "DeviceProperty.h"

#include <X11/extensions/XInput2.h>
#include <cstring>

namespace {

constexpr const char *PropertyName = "Coordinate Transformation Matrix";

} // namespace

bool HasTransformationMatrix(Display *d, int deviceId) {
    PropertyShape shape = ShapeOfProperty(d, deviceId, XInternAtom(d, PropertyName, True));
    return shape.type != None && shape.type == XInternAtom(d, "FLOAT", True) &&
           shape.format == 32 && shape.items == 9;
}

bool TransformationMatrixIs(Display *d, int deviceId, const TransformationMatrix &matrix) {
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    XIGetProperty(d, deviceId, XInternAtom(d, PropertyName, False), 0, 9, False, AnyPropertyType,
                  &type, &format, &items, &after, &data);
    bool same = data && format == 32 && items == 9;
    // XInput 2 hands 32-bit items over as they are, floats here.
    for (int i = 0; same && i < 9; ++i) {
        float value;
        std::memcpy(&value, data + 4 * i, sizeof value);
        same = value == static_cast<float>(matrix.m[i]);
    }
    if (data)
        XFree(data);
    return same;
}

void SetTransformationMatrix(Display *d, int deviceId, const TransformationMatrix &matrix) {
    // XInput 2 carries 32-bit items as they are, not widened to long as the
    // core protocol's properties are in Xlib.
    float values[9];
    for (int i = 0; i < 9; ++i)
        values[i] = static_cast<float>(matrix.m[i]);
    XIChangeProperty(d, deviceId, XInternAtom(d, PropertyName, False),
                     XInternAtom(d, "FLOAT", False), 32, PropModeReplace,
                     reinterpret_cast<unsigned char *>(values), 9);
    XSync(d, False);
}
