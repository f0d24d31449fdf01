#pragma once

#include "CalibrationMatrix.h"

// The Wayland compositors zelcal names, and whether each turns a touchscreen
// with its output itself, after libinput's matrix: GNOME's mutter and KDE's
// KWin map a touchscreen onto its monitor and turn it with the monitor;
// sway and niri turn a touch with the output they map it onto; labwc,
// wayfire and cage leave it as libinput gives it. Where the compositor turns
// it, the rule's matrix must not, or the touch is turned twice.

enum class Compositor { Unknown, Sway, Labwc, Wayfire, Niri, Cage, Mutter, KWin };

struct CompositorRow {
    Compositor compositor;
    const char *name;      // as --compositor and the place step write it
    const char *desktops;  // its words in XDG_CURRENT_DESKTOP, space-separated
    const char *processes; // its process names, as /proc/PID/comm has them
    const char *variable;  // a variable only its session has, "" for none
    bool turnsTouch;       // turns the touch with its output after libinput's matrix
};
extern const CompositorRow CompositorTable[7];

// The compositor of that name in the table ("sway", "kwin"); false for any
// other, "unknown" too.
bool CompositorNamed(const char *name, Compositor &compositor);
// "unknown" where the compositor was not told apart.
const char *CompositorName(Compositor compositor);
// Whether the compositor turns the touch itself; an unknown one is taken to,
// as the two desktops most sessions run do.
bool TurnsTouchItself(Compositor compositor);

// The udev rule's matrix for a calibration made on a monitor turned by
// `orientation`: in the panel's own frame, O⁻¹ · C · O, where the compositor
// turns the touch with the output after it; else the calibration after the
// turn, C · O.
TransformationMatrix RuleMatrix(const TransformationMatrix &calibration,
                                const TransformationMatrix &orientation, Compositor compositor);

// What a program of the session can see of its compositor.
struct SessionFacts {
    const char *const *environment; // NAME=VALUE, up to a nullptr
    // The name of the process that serves the session's Wayland socket, and
    // of the one that started the X server (mutter and KWin start their
    // Xwayland; wlroots leaves it to init); "" where none is known.
    const char *waylandServer;
    const char *xServerParent;
};

// The session's compositor: the process serving its Wayland socket, else
// the one that started its Xwayland, else a variable only that
// compositor's session has (SWAYSOCK, LABWC_PID, NIRI_SOCKET,
// WAYFIRE_SOCKET), else XDG_CURRENT_DESKTOP; Unknown where none tells.
Compositor CompositorOfSession(const SessionFacts &facts);
