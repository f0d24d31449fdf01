#pragma once

#include "KernelPanels.h"
#include "mapping/LibinputMatrixText.h"

#include <cstddef>
#include <cstdio>

// Whether the text can stand as it is in a udev rule's quoted value: no
// quote or backslash, which would end the value or escape, no glob
// character (* ? [ ] |), which would make a match take other devices too,
// no % or $, which udev substitutes, and no control character but the tab.
bool StandsInUdevRule(const char *text);

// Writes the rule that gives the panel's kernel device `matrix` as
// libinput's calibration whenever the device is added, matching it on what
// stays the same from plug to plug: its name and, where the kernel gives
// them, its vendor, product and serial. `source` says where the matrix came
// from and `layout` which monitor it was made for, in comments; both must be
// printable (see PrintableText). Returns false, writing nothing, where the
// panel's name or serial cannot stand in the rule, or the matrix cannot be
// written as libinput reads it.
bool WriteUdevRule(std::FILE *out, const KernelPanel &panel, const char *source, const char *layout,
                   const TransformationMatrix &matrix);
