#pragma once

#include <X11/Xlib.h>
#include <chrono>
#include <functional>

// Waits for the next XInput 2 event that `wanted` takes, dropping the others;
// false if none came within `limit`. The cookie's data is there for
// `wanted` to read.
bool WaitForXIEvent(Display *dpy, const std::function<bool(const XGenericEventCookie &)> &wanted,
                    std::chrono::milliseconds limit);
