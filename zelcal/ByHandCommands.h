#pragma once

#include "profile/PanelProfile.h"

#include <cstddef>

// The whole by-hand way, as the README gives it, for where zelcal cannot
// go on: putting the mapping the calibration assumes in effect, clearing
// the data file's flag, the calibration program and the check, as root
// where root is needed; under a Wayland compositor, root let onto its
// Xwayland for them. `profile` is the program, or nullptr where it is not
// known yet: the line then says which to take.
void ByHandCommands(const PanelProfile *profile, bool udev, char *text, std::size_t size);
