#pragma once

#include "PanelFinding.h"

// On X, zelcal sets the panel's matrix itself, as any client of the
// session's display may. A process of its own puts the matrix the panel
// had back where zelcal is killed outright before it ended: it waits for
// the descriptor returned to close, and does nothing where "done" was
// written to it first (ReleaseMatrixGuard). It is named "zelcal-guard", so
// that killing zelcal by name leaves it, and holds none of zelcal's
// descriptors (`sessionLock` is closed in it). -1 where none could be made.
int GuardMatrix(const PanelIdentity &panel, int sessionLock);

// Lets it go without putting anything back.
void ReleaseMatrixGuard(int &guard);
