#pragma once

#include "DeviceChoice.h"

#include <X11/Xlib.h>

// The server's input devices, at most `max` of them; returns how many. The
// names point into memory that lives until the next call.
int ListInputDevices(Display *d, InputDevice *devices, int max);

// Whether the server speaks XInput 2, which the device list and the
// transformation matrix need.
bool HasXInput2(Display *d);
