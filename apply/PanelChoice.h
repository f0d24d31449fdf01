#pragma once

#include "ApplyProblem.h"
#include "DeviceChoice.h"

#include <X11/Xlib.h>

// The touch panel: the only one, or the one `wanted` names (nullptr for
// none). Where there is none to use, `problem` says why, naming the
// candidates, or the xinput command that makes a disabled or floating panel
// usable. The device lives until the next call.
const InputDevice *ChoosePanel(Display *d, const char *wanted, ApplyProblem &problem);
