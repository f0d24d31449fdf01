#pragma once

#include <string>
#include <sys/types.h>

// An Xvfb server of its own, on whatever display number is free.
struct VirtualScreen {
    pid_t pid = -1;
    std::string display; // e.g. ":3"
};

// Starts Xvfb with one screen of width by height pixels at 24 bits (and, where
// `secondScreen` names a size such as "800x600", a second screen of that
// size) and waits until it accepts connections. Aborts the test program if it
// cannot.
VirtualScreen StartVirtualScreen(int width, int height, const std::string &secondScreen = "");
void StopVirtualScreen(VirtualScreen &screen);

// A server of that size shared by every test that asks for it, stopped when
// the test program ends.
const VirtualScreen &SharedVirtualScreen(int width, int height);
