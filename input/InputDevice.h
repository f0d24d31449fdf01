#pragma once

// An input device as the server lists it.
struct InputDevice {
    int id;
    const char *name;
    // What it is to a calibration. A panel has absolute x and y valuators and
    // is not an XTEST device; only an enabled one attached to a master
    // pointer moves the pointer.
    enum State {
        Panel,    // an enabled slave pointer: what a touch panel looks like
        Disabled, // a panel, disabled
        Floating, // a panel, enabled but attached to no master pointer
        NoPanel,  // anything else: a master, a keyboard, a mouse, an XTEST device
    } state;
    // The raw range of its x and y valuators, as the server has them.
    double minX, maxX, minY, maxY;
    // Its coordinate transformation matrix, row by row, where it was asked
    // for and it has one.
    bool hasMatrix = false;
    float matrix[9] = {};
    // The calibration xf86-input-libinput applies before the server's
    // matrix ("libinput Calibration Matrix"), where the device has one.
    bool hasLibinputMatrix = false;
    float libinputMatrix[9] = {};
};

// What a device is to a calibration, from what the server says of it: its
// use (XInput's XIMasterPointer ... XIFloatingSlave), whether it is enabled,
// has absolute x and y valuators, and is an XTEST device, which stands in
// for real ones in tests and remote desktops and which a calibration means
// nothing to.
InputDevice::State PanelStateOf(int use, bool enabled, bool absoluteXY, bool xtest);
