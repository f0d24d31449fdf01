#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

// The devices whose touches a check counts: the panel, on X; on Xwayland,
// where the compositor's touches come through stand-ins of its own, any
// touch device's, never a mouse's.
struct TouchSources {
    int panel; // -1 on Xwayland
    // The touch devices whose touches count on Xwayland, at most this many.
    int devices[32];
    int count;
};

// On Xwayland: notes the touch devices there are now.
void NoteTouchDevices(Display *d, TouchSources &sources);

// Whether a touch from the device `source` counts.
bool Counts(const TouchSources &sources, int source);

// Whether the device a touch must come from has gone: removed, disabled or
// floated (on X), or no touch device is left (on Xwayland).
bool PanelGoneIn(Display *d, TouchSources &sources, const XIHierarchyEvent &event);
