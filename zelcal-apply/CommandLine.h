#pragma once

#include "job/ApplyOptions.h"

// Reads the options and the calibration program. A wrong command line ends
// the process with status 2 and says what was wrong and how it goes; --help
// prints the usage on standard output (open or not, `standardOutputOpen`)
// and ends with status 0.
ApplyOptions ParseOptions(int argc, char **argv, bool standardOutputOpen);
