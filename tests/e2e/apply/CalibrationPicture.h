#pragma once

#include "harness/ScreenImage.h"
#include "layout/ScreenArea.h"
#include "profile/PanelProfile.h"

#include <X11/Xlib.h>

// What a program of `profile` must show for its cross `point` when it
// calibrates `area`: the line and the cross placed on the area, everything
// else on the screen white. Drawn by the server of `dpy`.
ScreenImage ExpectedCalibrationScreen(Display *dpy, const PanelProfile &profile,
                                      const ScreenArea &area, int point);
