#pragma once

#include <X11/Xlib.h>

// Whether the server speaks XInput 2, which the device list and the
// transformation matrix need.
bool HasXInput2(Display *d);
