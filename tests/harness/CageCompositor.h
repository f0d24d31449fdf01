#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A real kiosk compositor, cage, on one output of memory (its headless
// backend, 1280 by 720) and the kernel's input devices (its libinput
// backend): the mocked touchscreens (see MockedTouchscreen), whose touches
// it maps onto its output, for its Xwayland's clients. Its one application
// only tells the display and waits; the tests' own client and the programs
// under test join that Xwayland.
struct CageCompositor {
    pid_t pid = -1;
    std::string dir;     // its runtime folder and log
    std::string display; // its Xwayland's display, ":N"
    // What a program of its session has to reach it: WAYLAND_DISPLAY and
    // XDG_RUNTIME_DIR.
    std::vector<std::string> session;
};

// Starts cage and waits until its Xwayland answers. Aborts the test program
// if it cannot, saying why.
CageCompositor StartCage();

// Ends cage, its application and its Xwayland.
void StopCage(CageCompositor &cage);

// How many touches cage could give no client so far, as wlroots logs them
// ("could not create touch point"): a touch the user made and no window
// ever got.
int CageLostTouches(const CageCompositor &cage);

// Whether cage holds the node of /dev/input/event<number> open: it reads
// the panel.
bool CageReads(const CageCompositor &cage, int number);
