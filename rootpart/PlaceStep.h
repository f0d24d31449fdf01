#pragma once

#include "steps/StepLine.h"

// The calibration area's shortest side the root part takes, in pixels: on
// anything smaller, the check's rings and the calibration's bounds, which
// are in pixels, would cover most of it, and a touch anywhere would pass.
constexpr int ShortestAreaSide = 160;

// place: the monitor the panel is mapped onto, taken where the area is no
// smaller than that, and where the matrix of libinput's own that it says
// the X server's driver applies first is none (a driver other than
// libinput's) or the one udev gives the panel. False, answered, otherwise.
bool Place(const Step &step);
