#pragma once

#include "KernelPanels.h"

#include <cstddef>

// Which of the kernel's devices is the panel, and how a rule tells it.
struct KernelPanelChoice {
    enum Kind {
        Chosen,       // `index` is the panel
        NoneFound,    // no touchscreen nor other absolute pointer
        Several,      // more than one could be meant
        NoSuchDevice, // nothing has the node, number or name asked for
        Cut,          // `index` is the panel, but its name read may be incomplete
        Indistinct,   // `index` and `other` share everything a rule can match
    } kind;
    int index;
    int other;
    // Another device shares the panel's name, vendor, product and serial:
    // the rule matches where it is plugged in too.
    bool byPort;
};

// The panel among the kernel's devices: the only touchscreen, else the only
// other absolute pointer (a tablet), or the one `wanted` names (nullptr for
// none): its node ("/dev/input/event21" or "event21"), its number ("21"),
// or its name where no other device has that name.
KernelPanelChoice ChooseKernelPanel(const KernelPanels &list, const char *wanted);

// "'Kiosk Touch' (/dev/input/event21), ..." for the devices that could be
// meant by `wanted` (nullptr for none); printable.
void ListKernelCandidates(const KernelPanels &list, const char *wanted, char *text,
                          std::size_t size);

// Whether two of the kernel's devices are the same panel as a rule matches
// it: its name, vendor, product and serial, and with `byPort` its place. The
// same panel plugged in again has another node and folder.
bool SamePanel(const KernelPanel &a, const KernelPanel &b, bool byPort);
