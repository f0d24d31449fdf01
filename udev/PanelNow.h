#pragma once

#include "KernelPanels.h"

// The panel as the kernel has it now: a panel unplugged and plugged in
// again has another node and folder, and is found again by what a rule
// matches it by (SamePanel), its place too where that is what tells it
// from another. False where it is not plugged in, or two could be it.
bool PanelNow(const KernelPanel &panel, KernelPanel &now);
