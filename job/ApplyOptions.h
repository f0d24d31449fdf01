#pragma once

#include "profile/PanelProfile.h"

// What a command line asks of an application: zelcal-apply's, in any of its
// modes, and zelcal's, which applies through the same steps.
struct ApplyOptions {
    const char *device = nullptr; // --device: a name or an id
    const char *output = nullptr; // --output: a monitor or output name
    bool printConfig = false;
    bool verbose = false;
    bool reset = false;
    bool watch = false;                    // stay, and apply again after every change
    bool udev = false;                     // the calibration as a udev rule for libinput
    bool remove = false;                   // with udev: the rule removed
    bool check = false;                    // keep or put back what the last application set
    bool adopt = false;                    // the data file taken as confirmed, without a check
    int checkSeconds = 15;                 // until a check puts the previous calibration back
    const char *compositor = nullptr;      // --compositor: one of CompositorTable's names
    const PanelProfile *profile = nullptr; // the calibration program named; none with --reset
};
