#pragma once

#include "udev/KernelPanels.h"

#include <cstddef>

// Where the check of a rule fails, what may have kept the rule from the
// touches: a calibration matrix of the compositor's own, which replaces
// libinput's default, and with it the rule's. Asks the compositor of the
// session, as the session's user knows it: sway through swaymsg (SWAYSOCK),
// labwc's rc.xml, niri's config.kdl, KWin over D-Bus; says which setting to
// clear where one holds another matrix than `ruleMatrix` (six numbers as in
// the rule), else that a compositor's setting may, naming the manual page
// that lists them. Runs no shell, and the programs it runs from the system's
// own folders only.
void CompositorOverride(const KernelPanel &panel, const char *ruleMatrix, char *text,
                        std::size_t size);
