#pragma once

#include "CommandLine.h"

// zelcal's whole job, as the session's user: finds the stack (X, or a
// Wayland compositor through its Xwayland) and the panel, asks polkit once
// for the part that runs as root, and has it, in order, put the confirmed
// calibration's mapping in effect, run the calibration program, apply the
// new calibration where a restart forgets it; shows the check itself, and
// has the new calibration kept for good (the xorg.conf.d file on X, the
// rule in /etc under Wayland) or the previous one put back. On X, with
// --autostart, the watcher then starts with every session. Ends the
// program: status 0 where a touch confirmed the calibration now in effect,
// 1 where the previous one stays or came back.
[[noreturn]] void CalibrateFromStartToFinish(ZelcalOptions options);
