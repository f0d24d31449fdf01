#include "InputDevices.h"

#include "DeviceProperty.h"

#include <X11/extensions/XInput2.h>

namespace {

bool AbsoluteXY(const XIDeviceInfo &info) {
    bool x = false, y = false;
    for (int i = 0; i < info.num_classes; ++i) {
        if (info.classes[i]->type != XIValuatorClass)
            continue;
        auto *valuator = reinterpret_cast<const XIValuatorClassInfo *>(info.classes[i]);
        if (valuator->mode != XIModeAbsolute)
            continue;
        x = x || valuator->number == 0;
        y = y || valuator->number == 1;
    }
    return x && y;
}

} // namespace

int ListInputDevices(Display *d, InputDevice *devices, int max) {
    // XTEST devices stand in for real ones in tests and remote desktops; a
    // calibration means nothing to them.
    Atom xtest = XInternAtom(d, "XTEST Device", True);
    int count = 0;
    // Kept for the names, which point into it; released with the process.
    static XIDeviceInfo *info = nullptr;
    info = XIQueryDevice(d, XIAllDevices, &count);
    int listed = 0;
    for (int i = 0; i < count && listed < max; ++i) {
        const XIDeviceInfo &device = info[i];
        bool absolutePointer = device.use == XISlavePointer && device.enabled &&
                               AbsoluteXY(device) &&
                               ShapeOfProperty(d, device.deviceid, xtest).type == None;
        devices[listed++] = {device.deviceid, device.name, absolutePointer};
    }
    return listed;
}
