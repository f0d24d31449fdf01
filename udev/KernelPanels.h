#pragma once

#include <climits>

// A kernel input device that may be the panel, as udev knows it: what a
// udev rule can match it by, and where to tell the kernel to announce it
// again.
struct KernelPanel {
    int number;             // /dev/input/event<number>
    char node[64];          // "/dev/input/event20"
    char syspath[PATH_MAX]; // the event device's folder in /sys
    char name[256];         // the kernel's name of the device (ATTRS{name})
    char vendor[16];        // ATTRS{id/vendor}, "0eef"; empty where the kernel gives none
    char product[16];       // ATTRS{id/product}
    char uniq[256];         // ATTRS{uniq}: a serial number, where the device has one
    char phys[256];         // ATTRS{phys}: where it is plugged in, "usb-0000:00:14.0-1/input0"
    bool touchscreen;       // else another absolute pointer: a tablet
    // libinput's calibration from udev (LIBINPUT_CALIBRATION_MATRIX), six
    // numbers as udev has them; empty for none.
    char libinputMatrix[128];
    // The name, serial or place was longer than what is kept of it: a rule
    // written for what was kept would never match.
    bool cut;
};

struct KernelPanels {
    KernelPanel *panels;
    int count;
};

// The kernel's touchscreens and other absolute pointers, as udev has them
// set up. False where udev cannot be asked.
bool ListKernelPanels(KernelPanels &list);
void FreeKernelPanels(KernelPanels &list);
