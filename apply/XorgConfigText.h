#pragma once

#include "mapping/CalibrationMatrix.h"

#include <cstddef>
#include <cstdio>

// Nine numbers as the server will hold them (single-precision floats),
// each with enough digits to come back as the same float.
constexpr std::size_t MatrixTextSize = 9 * 18;
void FormatMatrix(const TransformationMatrix &matrix, char (&text)[MatrixTextSize]);

// Writes a configuration file for /etc/X11/xorg.conf.d/ that gives the
// device named `deviceName` this matrix whenever the server adds it, with a
// comment on where the option line goes for a panel that has an InputDevice
// section of its own. `source` says where the matrix came from, `layout` the
// monitor it maps onto, which it holds for only while the layout stays; both
// go into comments, and must be printable (see PrintableText). Returns
// false, writing nothing, when the name cannot stand in a quoted match
// string: a quote or a line break would let a device's name write
// configuration of its own, and a bar would make the match take other
// devices too. Control characters other than the tab are refused as well.
// Where the driver applies a calibration of libinput's own first
// (`libinput`, six numbers as udev gives them; nullptr for none), the
// matrix undoes it, and a comment says it holds while that stays.
bool WriteXorgConfig(std::FILE *out, const char *deviceName, const char *source, const char *layout,
                     const TransformationMatrix &matrix, const char *libinput = nullptr);

// Whether two configuration files (as WriteXorgConfig writes them) are for
// the same device: the same match line. False where either has none.
bool SameXorgConfigMatch(const char *a, std::size_t aLength, const char *b, std::size_t bLength);
