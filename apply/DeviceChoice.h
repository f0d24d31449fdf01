#pragma once

#include <cstddef>

// An input device as the server lists it.
struct InputDevice {
    int id;
    const char *name;
    // An enabled slave pointer with absolute x and y valuators that is not
    // an XTEST device: what a touch panel looks like.
    bool absolutePointer;
};

struct DeviceChoice {
    enum Kind {
        Chosen,             // `index` is the device
        NoneFound,          // no absolute pointer at all
        Several,            // more than one and none asked for, or several of the name asked for
        NoSuchDevice,       // nothing has the name or id asked for
        NotAbsolutePointer, // the device asked for, `index`, is no absolute pointer
    } kind;
    int index;
};

// The touch panel among `devices`: the only absolute pointer, or the device
// whose id or name is `wanted` (nullptr for none). A `wanted` of digits alone
// is an id.
DeviceChoice ChooseDevice(const InputDevice *devices, int count, const char *wanted);

// "'name' (id N), ..." for the devices that could be meant: the absolute
// pointers, or those named `wanted` when several are.
void ListCandidates(const InputDevice *devices, int count, const char *wanted, char *text,
                    std::size_t size);
