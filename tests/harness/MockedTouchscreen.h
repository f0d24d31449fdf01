#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// A kernel touchscreen without hardware: umockdev presents an evdev device
// (/dev/input/eventN, its sysfs and its udev properties) that a real
// libinput opens and reads, in the X server or a compositor started under
// its preload (see MockedInputEnvironment). The test writes the kernel's
// events to it.

// What the panel says of itself, and how it reads.
struct TouchscreenModel {
    std::string name; // the kernel's name of the device
    int maxX;         // the raw range of its axes: 0 to maxX, 0 to maxY
    int maxY;
    bool multiTouch = false; // slots, as most panels sold today
    // USB-like: its vendor, product and serial, as udev tells of a USB
    // device; else serial-like: a name only.
    bool usb = true;
    int vendor = 0x0eef;
    int product = 0x0001;
    std::string serial = "ZC0001";
    // Where it is plugged in (the kernel's phys); empty: the first USB port,
    // or the first serial line.
    std::string phys;
    // libinput's calibration from udev (LIBINPUT_CALIBRATION_MATRIX), six
    // numbers; empty for none.
    std::string udevCalibration;
};

// One mocked device.
struct MockedTouchscreen {
    int number = -1; // /dev/input/event<number>
    TouchscreenModel model;
    int fd = -1;      // where its events are written
    int tracking = 0; // the next multi-touch tracking id
    int down = 0;     // fingers down
};

// Must run first in the test program, before any thread: umockdev 0.17
// reads the machine's own /run/udev/data, so the program (and everything it
// starts) runs in a mount namespace of its own with an empty /run, under
// umockdev's preload, which it must itself be under to send uevents. Re-runs
// the program so; returns in the re-run program.
void EnterMockedInputWorld(int argc, char **argv);

// The umockdev testbed: made on first use, gone with the program.
// The environment a program needs to see the mocked devices: the X server,
// a compositor, zelcal-apply --udev.
std::vector<std::string> MockedInputEnvironment();

// The testbed's root, $UMOCKDEV_DIR.
std::string MockedInputRoot();

// Where the uevent file of /dev/input/event<number> is kept as it was made,
// in the testbed of $UMOCKDEV_DIR.
inline std::string UeventKeptAside(int number) {
    const char *root = std::getenv("UMOCKDEV_DIR");
    return std::string(root ? root : "") + "/uevent" + std::to_string(number);
}

// Presents a touchscreen as /dev/input/event<number>. With `announce`, says
// so with a uevent, as a panel plugged in while the system runs; without,
// it is there from the start. A number once used cannot be used again
// (umockdev 0.17): a panel plugged in again takes a new one, as the kernel
// would give it.
MockedTouchscreen AddTouchscreen(int number, const TouchscreenModel &model, bool announce);

// Unplugs it: a uevent, and the device gone.
void RemoveTouchscreen(MockedTouchscreen &device);

// A finger down at the raw reading (x, y), and lifted; `slot` 1 for a second
// finger on a multi-touch device.
void FingerDown(MockedTouchscreen &device, int x, int y, int slot = 0);
void FingerUp(MockedTouchscreen &device, int slot = 0);
