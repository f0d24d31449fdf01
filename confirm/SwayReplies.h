#pragma once

#include "layout/ScreenArea.h"

#include <cstddef>

// What sway says of the panel and its outputs, read from the text of its
// replies (swaymsg -r) and of its configuration. Not a JSON reader, nor a
// reader of the whole configuration: enough of each to find the one thing.

// The touch device of the kernel's name `name` in the reply to get_inputs:
// the identifier sway's input commands take, and the calibration matrix
// libinput applies to it now (six numbers, as libinput takes them).
struct SwayTouchInput {
    char identifier[256];
    bool hasMatrix;
    double matrix[6];
};
bool FindSwayTouchInput(const char *inputs, const char *name, SwayTouchInput &input);

// The output whose place in the layout is `area`, in the reply to
// get_outputs: its name (HDMI-A-1) and how sway's configuration may name it
// otherwise ("Make Model Serial"). False where no output is there.
struct SwayOutputName {
    char name[128];
    char described[512];
};
bool FindSwayOutputAt(const char *outputs, const ScreenArea &area, SwayOutputName &output);

// The text of the configuration sway loaded, from the reply to get_config.
bool SwayConfigurationText(const char *reply, char *text, std::size_t size);

// Where sway's configuration maps a touch device: the map_to_output of its
// own input block (by identifier), else of type:touch, else of *, the last
// of each as sway takes them; comments, line continuations and variables
// ($name, from set) read as sway reads them. Fed one file after another:
// `include` calls `included` with the pattern, at the place it stands, for
// the caller to read those files into the same state.
struct SwayMapping {
    char own[128];      // by the device's identifier
    char byType[128];   // type:touch
    char wildcard[128]; // *
    char variables[32][2][128];
    int variableCount;
};
void ReadSwayMapping(const char *text, const char *identifier, SwayMapping &mapping,
                     void (*included)(const char *pattern, void *context), void *context);

// The output the mapping gives the device; "" where none.
const char *MappedOutput(const SwayMapping &mapping);
