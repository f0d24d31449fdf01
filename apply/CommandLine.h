#pragma once

#include "profile/PanelProfile.h"

// What the command line asks for.
struct ApplyOptions {
    const char *device = nullptr; // --device: a name or an id
    const char *output = nullptr; // --output: a monitor or output name
    bool printConfig = false;
    bool verbose = false;
    bool reset = false;
    bool watch = false;                    // stay, and apply again after every change
    bool udev = false;                     // the calibration as a udev rule for libinput
    const PanelProfile *profile = nullptr; // the calibration program named; none with --reset
};

// Reads the options and the calibration program. A wrong command line ends
// the process with status 2 and says what was wrong and how it goes; --help
// prints the usage on standard output (open or not, `standardOutputOpen`)
// and ends with status 0.
ApplyOptions ParseOptions(int argc, char **argv, bool standardOutputOpen);

// "zelcalpu or zelcals", from the table of profiles.
const char *ProgramNames();
