#pragma once

#include <X11/Xlib.h>

// On a server that admits the session's user by name (Xwayland under
// wlroots: "si:localuser:" that user), root's programs are admitted for the
// one run: root alone, and taken back afterwards, also where zelcal is
// killed, by a process of its own that outlives it. Nothing where root is
// admitted already, access control is off, or the server admits by cookie.
struct RootAccess {
    int guard = -1; // closing it takes the access back
    int pid = -1;
};

// Admits root, where need be; false where it could not.
bool AdmitRoot(Display *d, RootAccess &access);

// Takes it back, and waits until it is taken back.
void TakeBackRoot(RootAccess &access);
