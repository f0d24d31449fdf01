#include "TransformationProperty.h"

#include "DeviceProperty.h"

#include <X11/extensions/XInput2.h>

namespace {

constexpr const char *PropertyName = "Coordinate Transformation Matrix";

} // namespace

bool HasTransformationMatrix(Display *d, int deviceId) {
    PropertyShape shape = ShapeOfProperty(d, deviceId, XInternAtom(d, PropertyName, True));
    return shape.type != None && shape.type == XInternAtom(d, "FLOAT", True) &&
           shape.format == 32 && shape.items == 9;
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
