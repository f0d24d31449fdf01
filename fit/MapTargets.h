#pragma once

#include "PlanePoint.h"

// Where zelcal's calibration of the whole map shows its targets, one at a
// time, as fractions of the calibration area: three by two, a tenth of the
// area in from its edges, in the order a finger goes round: top-left,
// top-middle, top-right, bottom-right, bottom-middle, bottom-left. Six
// touches fix the six numbers of an affine map with room to spare: a touch
// the other five contradict is told apart, and so are two (see
// MisplacedTouches.h). Four corners alone could not tell which corner was
// off, and four corners and the centre cannot tell a corner from the one
// opposite it.
constexpr int MapTargetCount = 6;
constexpr double MapTargetInset = 0.1;
PlanePoint MapTarget(int index);
