#pragma once

#include "InputDevice.h"

#include <X11/Xlib.h>

// The XInput 2 requests the calibration programs need, asked within a batch
// (see xwire/RequestBatch) and spoken through Xlib rather than libXi, which
// the programs do not load. XInput's requests carry its major code,
// `opcode`. Each Ask queues one request and returns its place in the batch;
// each Read takes the answer once the batch is finished.

// Announces XInput 2.0, which the server wants before any XInput 2 request;
// reads whether it speaks it.
int AskXIVersion(Display *d, int opcode);
bool ReadXIVersion(int index);

// The server's input devices. Each device's state is what its use,
// enabling and valuators make it, as if it were no XTEST device: whether it
// is one is a question of its own (see DeviceMayBePanel).
struct DeviceList {
    InputDevice *devices;
    int count;
    int *uses;        // XInput's use of each device
    bool *enabled;    // whether each is enabled
    bool *absoluteXY; // whether each has absolute x and y valuators
};
int AskDevices(Display *d, int opcode);
void ReadDevices(int index, DeviceList &list);
void FreeDeviceList(DeviceList &list);

// Whether device `i` looks like a panel but for the XTEST question.
bool DeviceMayBePanel(const DeviceList &list, int i);

// Up to `longs` 32-bit units of a device's property, of any type.
struct DevicePropertyAnswer {
    Atom type; // None where the device has no such property
    int format;
    unsigned long items;
    const unsigned char *data; // within the batch's reply
};
int AskDeviceProperty(Display *d, int opcode, int device, Atom property, long longs);
DevicePropertyAnswer ReadDeviceProperty(int index);

// Asks to hear, as GenericEvents Xlib keeps, of every device added, removed,
// enabled, disabled, attached or floated, and of every change of any
// device's properties (its transformation matrix among them). No reply.
void HearDeviceChanges(Display *d, int opcode);

// Whether the event is one of those.
bool IsDeviceChange(const XEvent &event, int opcode);
