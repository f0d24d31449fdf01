#pragma once

#include "PanelFinding.h"

#include <X11/Xlib.h>

// The matrix the panel had before zelcal set one, or the driver's own
// where it had none, set again and waited for.
void SetMatrixBack(Display *d, const PanelIdentity &panel);

// On X, zelcal sets the panel's matrix itself, as any client of the
// session's display may. A guard of its own (see job/GuardProcess.h) puts
// the matrix the panel had back where zelcal is killed outright before it
// ended, and does nothing where it was released first
// (ReleaseMatrixGuard). `sessionLock` is closed in it. -1 where none could
// be made.
int GuardMatrix(const PanelIdentity &panel, int sessionLock);

// Lets it go without putting anything back.
void ReleaseMatrixGuard(int &guard);
