#pragma once

#include "job/ApplyOptions.h"

#include <X11/Xlib.h>

// Applies as a one-shot run does, then stays and applies again after every
// change that can move the matrix: of the screen's layout, of the panel's
// presence (added, enabled, attached again) and of the data file. A burst of
// changes leads to one application, after it. A problem that can pass (no
// panel yet, a data file mid-edit, a monitor switched off) is said once, and
// waited out with the matrix left alone. Ends with status 0 on SIGTERM,
// SIGINT or SIGHUP, and when the display goes. Between changes it waits in
// poll, with no timer.
[[noreturn]] void Watch(Display *d, const ApplyOptions &options);
