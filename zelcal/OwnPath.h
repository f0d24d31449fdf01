#pragma once

#include "calib/LinkFollowing.h"

// This program's own file, as the kernel knows it ("/usr/bin/zelcal"): what
// pkexec runs as its part that runs as root, and the folder beside it holds
// the calibration programs and zelcal-apply, installed together.
PathBuffer OwnPath();

// Its folder's file of that name: "/usr/bin/zelcalpu".
PathBuffer BesideOwnPath(const char *name);
