#pragma once

#include "job/ApplyOptions.h"
#include "job/ApplyProblem.h"
#include "job/KernelAxisRange.h"

#include <X11/Xlib.h>

// The panel, found before anything is asked of root, so that a wrong
// panel costs no password: on X among the server's input devices, under a
// Wayland compositor (`options.udev`) among the kernel's. False, with
// `problem` (none; several, listed; none of the name asked for), where
// there is not exactly one.
bool FindPanel(Display *d, const ApplyOptions &options, ApplyProblem &problem);

// The raw range the panel reports, from its kernel device, which on most
// desktops only root may open: where the driver is libinput's or evdev's
// on X, and always under a compositor. False where it cannot be read (a
// serial panel's own driver has no kernel device).
bool ReadPanelRange(Display *d, const ApplyOptions &options, KernelAxisRange &range);
