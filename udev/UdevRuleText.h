#pragma once

#include "KernelPanels.h"
#include "layout/ScreenArea.h"
#include "mapping/CompositorTurn.h"
#include "mapping/LibinputMatrixText.h"

#include <cstddef>
#include <cstdio>

// Whether the text can stand as it is in a udev rule's quoted value: no
// quote or backslash, which would end the value or escape, no glob
// character (* ? [ ] |), which would make a match take other devices too,
// no % or $, which udev substitutes, and no control character but the tab.
bool StandsInUdevRule(const char *text);

// What a rule is written for: the panel's kernel device, and in comments
// where the matrix came from (`source`), the monitor it was made for
// (`layout`, both printable, see PrintableText) and where that monitor lies
// on the screen, the compositor's layout (`place`).
struct UdevRuleFor {
    const KernelPanel *panel;
    const char *source;
    const char *layout;
    ScreenArea place;
    // Another device shares the panel's name, vendor, product and serial:
    // the rule matches where the panel is plugged in too.
    bool byPort;
    // The compositor it is made for, which says whether the matrix carries
    // the output's turn.
    Compositor compositor;
};

// Writes the rule that gives the panel's kernel device `matrix` as
// libinput's calibration whenever the device is added, matching it on what
// stays the same from plug to plug: its name and, where the kernel gives
// them, its vendor, product and serial, and with `byPort` its place.
// Returns false, writing nothing, where any of those cannot stand in the
// rule, or the matrix cannot be written as libinput reads it.
bool WriteUdevRule(std::FILE *out, const UdevRuleFor &rule, const TransformationMatrix &matrix);

// Whether two rules (as WriteUdevRule writes them) are for the same device:
// the same matches before the matrix. False where either has none.
bool SameUdevRuleMatch(const char *a, std::size_t aLength, const char *b, std::size_t bLength);
