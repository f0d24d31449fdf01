#pragma once

#include "DeviceChoice.h"

#include <X11/Xlib.h>

// The server's input devices, at most `max` of them; returns how many. The
// names point into memory that lives until the process ends.
int ListInputDevices(Display *d, InputDevice *devices, int max);
