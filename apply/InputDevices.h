#pragma once

#include "DeviceChoice.h"

#include <X11/Xlib.h>

// The server's input devices, `count` of them, in an array that, like the
// names it points into, lives until the next call.
const InputDevice *ListInputDevices(Display *d, int &count);

// Whether the server speaks XInput 2, which the device list and the
// transformation matrix need.
bool HasXInput2(Display *d);
