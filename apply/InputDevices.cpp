#include "InputDevices.h"

#include "DeviceProperty.h"

#include <X11/extensions/XInput2.h>

namespace {

// Whether the device has absolute x and y valuators; fills in their range.
bool AbsoluteXY(const XIDeviceInfo &info, InputDevice &device) {
    bool x = false, y = false;
    for (int i = 0; i < info.num_classes; ++i) {
        if (info.classes[i]->type != XIValuatorClass)
            continue;
        auto *valuator = reinterpret_cast<const XIValuatorClassInfo *>(info.classes[i]);
        if (valuator->mode != XIModeAbsolute)
            continue;
        if (valuator->number == 0) {
            x = true;
            device.minX = valuator->min;
            device.maxX = valuator->max;
        } else if (valuator->number == 1) {
            y = true;
            device.minY = valuator->min;
            device.maxY = valuator->max;
        }
    }
    return x && y;
}

InputDevice::State StateOf(Display *d, const XIDeviceInfo &info, bool absoluteXY, Atom xtest) {
    bool slave = info.use == XISlavePointer || info.use == XIFloatingSlave;
    // XTEST devices stand in for real ones in tests and remote desktops; a
    // calibration means nothing to them.
    if (!slave || !absoluteXY || ShapeOfProperty(d, info.deviceid, xtest).type != None)
        return InputDevice::NoPanel;
    // The server floats a device it disables; disabled is what matters then.
    if (!info.enabled)
        return InputDevice::Disabled;
    if (info.use == XIFloatingSlave)
        return InputDevice::Floating;
    return InputDevice::Panel;
}

} // namespace

namespace {

// Far more than a server has (it allows 40).
constexpr int MaxDevices = 256;

} // namespace

const InputDevice *ListInputDevices(Display *d, int &listed) {
    static InputDevice devices[MaxDevices];
    Atom xtest = XInternAtom(d, "XTEST Device", True);
    int count = 0;
    // Kept for the names, which point into it, until the next list.
    static XIDeviceInfo *info = nullptr;
    if (info)
        XIFreeDeviceInfo(info);
    info = XIQueryDevice(d, XIAllDevices, &count);
    listed = 0;
    for (int i = 0; i < count && listed < MaxDevices; ++i) {
        InputDevice &device = devices[listed++];
        device = {info[i].deviceid, info[i].name, InputDevice::NoPanel, 0, 0, 0, 0};
        device.state = StateOf(d, info[i], AbsoluteXY(info[i], device), xtest);
    }
    return devices;
}

bool HasXInput2(Display *d) {
    int opcode, event, error;
    int major = 2, minor = 0;
    return XQueryExtension(d, "XInputExtension", &opcode, &event, &error) &&
           XIQueryVersion(d, &major, &minor) == Success;
}
