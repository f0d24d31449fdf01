#pragma once

#include "calib/MapFileText.h"

// How long a target waits for its touch, in seconds, before the
// calibration stops by itself with the calibration in effect as it was: a
// way back for a touch-only screen with no e key to press.
constexpr int MapTouchSeconds = 30;

// The calibration of the whole map, on zelcal's own screen: the targets one
// at a time, where the root part's answers to its touch steps say, for the
// root part reads each touch from the panel itself and fits the map. The
// map fitted, in the area's normalised coordinates after the monitor's
// turn; the e key, the time running out, or a touch step refused stops the
// run with everything as it was.
MapNumbers CalibrateWholeMap();
