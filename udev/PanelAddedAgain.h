#pragma once

#include "KernelPanels.h"

#include <cstddef>

// Making a rule take effect now: libinput reads the matrix only when a
// device is added.

// What became of the rules for the panel, once written or removed.
struct RuleEffect {
    enum Kind {
        Later, // no udev daemon runs: the panel takes them when it is next added
        Now,   // added again, it has `wanted` (or, wanted empty, no matrix) now
        Other, // added again, it has `found` from udev, not `wanted`
    } kind;
    char found[256];
};

// What udev's database gives the panel now, as libinput reads it when the
// panel is added: the value of LIBINPUT_CALIBRATION_MATRIX, empty for none.
void MatrixInDatabase(const KernelPanel &panel, char *value, std::size_t size);

// Where a udev daemon runs: the rules read afresh, the panel removed and
// added again, as a replug does, udev's work waited for, and the matrix udev
// then gives it read back.
RuleEffect AddPanelAgain(const KernelPanel &panel, const char *wanted);

// The one line that says what is so of the panel's matrix, after `done`
// ("wrote /etc/udev/rules.d/99-zelcalpu.rules"); false where the panel has
// not the matrix meant.
bool SayRuleEffect(const KernelPanel &panel, const char *done, const RuleEffect &effect);
