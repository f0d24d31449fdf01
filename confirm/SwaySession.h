#pragma once

#include "SwayReplies.h"
#include "layout/ScreenArea.h"

// sway, where it runs this session, asked and told through swaymsg on the
// socket SWAYSOCK names, as the session's user: each false where sway does
// not run here, or does not answer. Runs no shell, and swaymsg from the
// system's own folders only.

// The touch device of the kernel's name `name`, as sway has it now.
bool SwaysTouchInput(const char *name, SwayTouchInput &input);

// Sets libinput's calibration matrix of sway's input `identifier` to
// `matrix` (six numbers, as libinput takes them, written without
// exponents), at once; false where sway refused it.
bool SetSwaysMatrix(const char *identifier, const char *matrix);

// The output at `area` of the layout, by sway's names of it.
bool SwaysOutputAt(const ScreenArea &area, SwayOutputName &output);

// Where sway's configuration, as sway loaded it, and the files it
// includes, map the input `identifier`.
bool SwaysMapping(const char *identifier, SwayMapping &mapping);
