#pragma once

#include "RealXServer.h"

#include <string>
#include <vector>

// A real X.Org server on a dummy screen whose touch panels are mocked kernel
// touchscreens (see MockedTouchscreen), read by the driver most X systems
// use for USB touchscreens, or by the older one.
enum class KernelDriver { Libinput, Evdev };

struct KernelServerSetup {
    int width = 1024, height = 768;
    int virtualSize = 0; // the screen may grow to this many pixels square
    // Devices the server adds itself as they come and go (udev hot-plug),
    // taking the InputClass sections of `classes`; else the devices below,
    // each in an InputDevice section of its own.
    bool hotplug = false;
    std::vector<int> devices;       // /dev/input/event<number>
    std::vector<std::string> names; // each device's name in the server
    KernelDriver driver = KernelDriver::Libinput;
    std::string deviceOptions; // more lines for each InputDevice section
    std::string classes;       // a file for the server's configuration folder
};

// Whether this machine can run one: root, the libinput and evdev drivers,
// umockdev. Says why not in `why`.
bool KernelInputServerAvailable(std::string &why);

// Starts it under umockdev's preload, and waits until it accepts
// connections; aborts the test program if it cannot.
RealXServer StartKernelInputServer(const KernelServerSetup &setup);
