#include "TransformationProperty.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>

namespace {

constexpr const char *PropertyName = "Coordinate Transformation Matrix";

} // namespace

bool HasTransformationMatrix(Display *d, int deviceId) {
    Atom property = XInternAtom(d, PropertyName, True);
    Atom floatType = XInternAtom(d, "FLOAT", True);
    if (property == None || floatType == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    XIGetProperty(d, deviceId, property, 0, 9, False, floatType, &type, &format, &items, &after,
                  &data);
    if (data)
        XFree(data);
    return type == floatType && format == 32 && items == 9;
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
