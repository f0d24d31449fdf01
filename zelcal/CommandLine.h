#pragma once

#include "job/ApplyOptions.h"

// What zelcal's command line asks for.
struct ZelcalOptions {
    ApplyOptions apply;     // the panel, its monitor, the check's time; the program, where named
    bool autostart = false; // on X: the watcher started with every session, once kept
};

// Reads the options. A wrong command line ends the process with status 2
// and says what was wrong and how it goes; --help prints the usage and ends
// with status 0.
ZelcalOptions ParseZelcalOptions(int argc, char **argv);
