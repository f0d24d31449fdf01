#pragma once

#include <X11/Xlib.h>
#include <chrono>
#include <functional>
#include <optional>

// Where a touch arrived on screen 0, to a fraction of a pixel.
struct Landing {
    double x;
    double y;
};

// Makes `dpy` hear of every button press and release on the root window,
// with the sub-pixel position XInput 2 gives. Call once per connection.
void WatchPanelPresses(Display *dpy);

// Puts a finger down with `press` and lifts it with `lift`, whatever the
// panel; returns where the server put the press, or nothing if the press or
// the release did not come within `limit`. Needs WatchPanelPresses.
std::optional<Landing> LandingOf(Display *dpy, const std::function<void()> &press,
                                 const std::function<void()> &lift,
                                 std::chrono::milliseconds limit = std::chrono::seconds(30));

// Touches the serial panel at the raw reading (x, y) and lifts the finger; returns
// where the server put the press, or nothing if it did not come within
// `limit`. Needs WatchPanelPresses, and no window of another client over the
// spot that takes the presses itself.
std::optional<Landing> TouchPanelAt(Display *dpy, int panel, int x, int y,
                                    std::chrono::milliseconds limit = std::chrono::seconds(30));

// Touches and lifts without waiting for anything, for a program whose window
// takes the touch.
void TapPanel(int panel, int x, int y);
