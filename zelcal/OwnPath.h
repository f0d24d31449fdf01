#pragma once

#include "calib/LinkFollowing.h"

// This program's own file, as the kernel knows it ("/usr/bin/zelcal"): the
// folder beside it holds the calibration programs and zelcal-apply,
// installed together.
PathBuffer OwnPath();

// zelcal's part that runs as root, installed with it
// ("/usr/libexec/zelcal/zelcal-root-part"), as polkit's policy names it:
// its path made whole, with no "..", for pkexec to find the policy by it.
// The tests' build names a stand-in.
PathBuffer RootPartPath();

// Its folder's file of that name: "/usr/bin/zelcalpu".
PathBuffer BesideOwnPath(const char *name);
