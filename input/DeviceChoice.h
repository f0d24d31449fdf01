#pragma once

#include "InputDevice.h"

#include <cstddef>

struct DeviceChoice {
    enum Kind {
        Chosen,       // `index` is the device
        NoneFound,    // no panel at all
        Several,      // more than one and none asked for, or several of the name asked for
        NoSuchDevice, // nothing has the name or id asked for
        NotAPanel,    // the device asked for, `index`, is no absolute pointer
        Disabled,     // the device asked for, or the only panel, `index`, is disabled
        Floating,     // the device asked for, or the only panel, `index`, is floating
        IdAndName,    // what was asked for is the id of `index` and the name of `other`
    } kind;
    int index;
    int other;
};

// The touch panel among `devices`: the only panel, or the device whose id or
// name is `wanted` (nullptr for none). A `wanted` of digits is an id as well
// as a name; where it is one device's id and another's name, neither is
// taken.
DeviceChoice ChooseDevice(const InputDevice *devices, int count, const char *wanted);

// "'name' (id N), ..." for the devices that could be meant: the panels, or
// those named `wanted` when several are. Names are printable (see
// PrintableText).
void ListCandidates(const InputDevice *devices, int count, const char *wanted, char *text,
                    std::size_t size);
