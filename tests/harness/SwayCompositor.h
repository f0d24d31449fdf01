#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A real Wayland compositor, sway, on outputs of memory (its headless
// backend) and the kernel's input devices (its libinput backend): the mocked
// touchscreens (see MockedTouchscreen), whose touches it maps onto an output
// and turns with it, for its Xwayland's clients and its own.
struct SwayCompositor {
    pid_t pid = -1;
    std::string dir;     // its runtime folder, configuration and log
    std::string socket;  // its IPC socket, for swaymsg
    std::string display; // its Xwayland's display, ":N"
    // What a program of its session has to reach it: WAYLAND_DISPLAY and
    // XDG_RUNTIME_DIR.
    std::vector<std::string> session;
};

// The outputs HEADLESS-1, HEADLESS-2, ..., left to right from the layout's
// origin, each width by height pixels.
struct SwayOutput {
    int width, height;
};

// Starts sway with these outputs and Xwayland, and waits until both answer;
// `withDevices` false where no input device is plugged. Aborts the test
// program if it cannot, saying why.
SwayCompositor StartSway(const std::vector<SwayOutput> &outputs, bool withDevices = true);

void StopSway(SwayCompositor &sway);

// Runs swaymsg with these arguments against it; what it printed, and
// whether it succeeded.
std::string Swaymsg(const SwayCompositor &sway, const std::vector<std::string> &arguments,
                    bool *succeeded = nullptr);

// Waits until sway has a touch device (or, with `count` 0, none); false if
// it never came.
bool WaitForSwayTouch(const SwayCompositor &sway, int count = 1);

// libinput's calibration matrix of sway's touch device, as sway reports it
// (six numbers); empty while it has none.
std::vector<double> SwayTouchMatrix(const SwayCompositor &sway);
