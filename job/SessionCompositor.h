#pragma once

#include "mapping/CompositorTurn.h"

#include <X11/Xlib.h>

// The compositor of the session, as a program of it sees it (see
// CompositorOfSession): its environment, the process that serves
// WAYLAND_DISPLAY's socket, and the one that started the X server of `d`
// (nullptr for none), which on Xwayland is the compositor. The session's
// user, and root from the user's shell, see all of these.
Compositor SessionCompositor(Display *d);

// The compositor `named` (--compositor), else the session's.
Compositor CompositorToldOrSeen(const char *named, Display *d);
