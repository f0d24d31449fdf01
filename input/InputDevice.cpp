#include "InputDevice.h"

#include <X11/extensions/XI2.h>

InputDevice::State PanelStateOf(int use, bool enabled, bool absoluteXY, bool xtest) {
    bool slave = use == XISlavePointer || use == XIFloatingSlave;
    if (!slave || !absoluteXY || xtest)
        return InputDevice::NoPanel;
    // The server floats a device it disables; disabled is what matters then.
    if (!enabled)
        return InputDevice::Disabled;
    if (use == XIFloatingSlave)
        return InputDevice::Floating;
    return InputDevice::Panel;
}
