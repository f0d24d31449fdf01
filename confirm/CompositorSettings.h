#pragma once

#include <cstddef>

// The calibration matrix a compositor's own configuration gives a touch
// panel, read from the file's text: six numbers, as libinput takes them.
// Not a reader of the whole format: enough of it to find the one setting,
// with comments passed over. Each reader blanks the comments of `text` in
// place.

// Six numbers from a text of numbers and separators ("[ 1.0, 0.0, ... ]",
// "1 0 0 0 1 0"); false where there are not six.
bool SixNumbers(const char *text, double (&numbers)[6]);

// labwc's rc.xml: the <calibrationMatrix> of the <device> of its
// <libinput> section that applies to the touch panel `name`, as labwc
// chooses one: the device's own category (its name) first, then "touch",
// then "default". False where none of them sets one.
bool LabwcCalibrationMatrix(char *rcXml, const char *name, double (&matrix)[6]);

// niri's config.kdl: the calibration-matrix of the touch section of input.
// False where there is none, or it is commented out.
bool NiriCalibrationMatrix(char *kdl, double (&matrix)[6]);

// KWin's D-Bus object for the input device at `node` ("/dev/input/event5"
// is /org/kde/KWin/InputDevice/event5); false where the node's name is not
// one a D-Bus path may hold.
bool KWinInputDeviceObject(const char *node, char *path, std::size_t size);

// A calibration matrix as busctl prints KWin's property: a string of
// comma-separated numbers, the 4 by 4 matrix KWin keeps, row by row, whose
// first two rows hold libinput's six (the offsets in the last column); six
// numbers alone are taken as they stand. False for any other count.
bool KWinCalibrationMatrix(const char *value, double (&matrix)[6]);
