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

// How KWin takes its calibration matrix over D-Bus: KWin 5.27's array of 16
// doubles, Plasma 6.3's string of 16 numbers separated by commas.
enum class KWinMatrixForm { Doubles, Text };

// KWin's calibration matrix as busctl prints its property, libinput's six
// numbers of it, and in `form` which of the two it is (nullptr for none
// wanted): "ad 16 a b c 0 d e f 0 0 0 1 0 0 0 0 1", the 4 by 4 matrix row
// by row after the signature and the count, libinput's a b c at 0 1 2 and d
// e f at 4 5 6; or "s \"a,d,0,0,b,e,0,0,c,f,1,0,...\"", the same matrix
// read back column by column, its transpose. False for anything else.
bool KWinCalibrationMatrix(const char *value, double (&matrix)[6], KWinMatrixForm *form = nullptr);
