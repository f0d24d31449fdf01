#pragma once

#include "input/InputDevice.h"

#include <X11/Xlib.h>
#include <cstddef>

// "raw x 0 to 1023, y 0 to 1023": the panel's raw range as the server has
// it; where the driver scales it (libinput's 0 to 65535), also the panel's
// own, from its kernel device where it may be read, or why not.
void DescribeRawRange(Display *d, const InputDevice &panel, char *text, std::size_t size);
