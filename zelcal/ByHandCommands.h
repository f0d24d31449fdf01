#pragma once

#include "profile/PanelProfile.h"

#include <cstddef>

// The whole by-hand way for `panel` (its name as the server or the kernel
// gives it), as the README gives it, for where zelcal cannot go on, filled
// in with the program and its data file: putting the mapping the
// calibration assumes in effect, clearing the data file's flag where the
// file is there, the calibration program and the check, as root where root
// is needed; under a Wayland compositor, root let onto its Xwayland for
// them. Where the program is only the likeliest (`sure` false), the other
// programs are named too, by the panels they fit.
void ByHandCommands(const PanelProfile &profile, bool sure, const char *panel, bool udev,
                    char *text, std::size_t size);
