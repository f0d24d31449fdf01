#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// A kernel touchscreen without hardware: umockdev presents an evdev device
// (/dev/input/eventN, its sysfs and its udev properties) that a real
// libinput opens and reads, in the X server or a compositor started under
// its preload (see MockedInputEnvironment). The test writes the kernel's
// events to it.
//
// zelcal's root part reads the same panel's events beside them, which a
// node umockdev presents cannot give two readers (each would take events
// from the other): the root part has a testbed of its own (see
// RootPartInputEnvironment and RootPartsNode.h), with the same devices,
// under the same names, plugged and unplugged with them, and every event
// written to it too.

// What the panel says of itself, and how it reads.
struct TouchscreenModel {
    std::string name; // the kernel's name of the device
    int maxX;         // the raw range of its axes: minX to maxX, minY to maxY
    int maxY;
    int minX = 0;
    int minY = 0;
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
    // Multi-touch: its first finger reported on ABS_X and ABS_Y too, as the
    // kernel's drivers do for most panels.
    bool legacyAxes = true;
    // The kernel takes a reader's choice of clock (EVIOCSCLOCKID), as since
    // Linux 3.4; the root part's node alone answers it.
    bool clockChoice = true;
};

// Where it is plugged in, as the kernel's phys names it, and its bus.
std::string PhysOf(const TouchscreenModel &model);
int BusOf(const TouchscreenModel &model);

// One mocked device.
struct MockedTouchscreen {
    int number = -1; // /dev/input/event<number>
    TouchscreenModel model;
    int fd = -1; // where its events are written; -1 once unplugged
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

// The same for zelcal's root part, whether pkexec runs it or the test
// does: the testbed of its own, whose nodes give it its own copy of the
// events.
std::vector<std::string> RootPartInputEnvironment();
std::string RootPartInputRoot();

// Runs `what` in this program as the root part sees the devices: opening
// a node there opens the root part's (umockdev's preload follows
// $UMOCKDEV_DIR as it opens).
void AsTheRootPart(const std::function<void()> &what);

// Where the uevent file of /dev/input/event<number> is kept as it was made,
// in the testbed of $UMOCKDEV_DIR.
inline std::string UeventKeptAside(int number) {
    const char *root = std::getenv("UMOCKDEV_DIR");
    return std::string(root ? root : "") + "/uevent" + std::to_string(number);
}

// Presents a touchscreen as /dev/input/event<number>, and says so with
// uevents, as the kernel does (heard by nothing before a server starts). A
// number once used cannot be used again (umockdev 0.17): a panel plugged
// in again takes a new one, as the kernel would give it.
MockedTouchscreen AddTouchscreen(int number, const TouchscreenModel &model);

// Unplugs it: a uevent, and the device gone; the root part's reads of it
// end.
void RemoveTouchscreen(MockedTouchscreen &device);

// A finger down at the raw reading (x, y), moved, and lifted; `slot` 1 for
// a second finger on a multi-touch device, whose first finger still down
// (the oldest) the kernel reports on ABS_X and ABS_Y, and BTN_TOUCH while
// any is.
void FingerDown(MockedTouchscreen &device, int x, int y, int slot = 0);
void FingerMove(MockedTouchscreen &device, int x, int y, int slot = 0);
void FingerUp(MockedTouchscreen &device, int slot = 0);

// Whether the root part's node of the device is open now: a touch made
// since is one the root part reads.
bool RootPartReads(const MockedTouchscreen &device);

// The root part's reader falls behind while `meanwhile` touches the panel:
// the kernel's buffer for it runs over, and it reads SYN_DROPPED in place
// of what it had not read and of everything `meanwhile` wrote; the X
// server or the compositor reads it all.
void LoseRootPartsEvents(MockedTouchscreen &device, const std::function<void()> &meanwhile);
