#pragma once

#include "MockedTouchscreen.h"

#include <string>
#include <vector>

// What the kernel answers a reader of a mocked touchscreen's node: its
// name, its axes and, after the events so far, its state, which libevdev
// reads when it opens the node and again after SYN_DROPPED.

constexpr int MockedSlots = 10; // of a multi-touch panel

struct MockedFinger {
    int tracking = -1; // none down in this slot
    int x = 0, y = 0;
};

// The device's state as its events leave it.
struct EvdevState {
    bool touching = false; // BTN_TOUCH
    int x = 0, y = 0;      // ABS_X and ABS_Y
    int slot = 0;          // ABS_MT_SLOT
    MockedFinger fingers[MockedSlots];
};

// One ioctl's answer.
struct IoctlAnswer {
    std::string name;      // the request, as umockdev's ioctl records name it
    unsigned long request; // the request, at the size libevdev asks for
    int slotsCode;         // for EVIOCGMTSLOTS, the axis asked of every slot; else -1
    long result;           // what ioctl() returns
    std::string bytes;     // what it fills in
};

// Every request libevdev makes, answered for the model in that state,
// exactly the sizes it asks for: umockdev answers a record's request of
// another size with ENOTTY, and libinput passes the device over.
std::vector<IoctlAnswer> EvdevAnswers(const TouchscreenModel &model, const EvdevState &state);

// The answers as umockdev's ioctl record of `node`, which gives them
// whatever happens since.
std::string IoctlRecord(const std::string &node, const std::vector<IoctlAnswer> &answers);

// The device's axes, in ascending order of their codes.
std::vector<int> AbsCodes(const TouchscreenModel &model);
