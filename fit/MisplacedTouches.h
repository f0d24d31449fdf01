#pragma once

#include "MapTargets.h"

// How the touches of a calibration of the whole map fit together. A touch
// is misplaced where it lands farther than MisplacedBound pixels from the
// place the map fitted to the other touches gives its target: the finger
// missed its cross, or slipped. Misplaced touches are told apart by the
// touches left out: the fewest (one, else two) whose leaving out makes the
// others agree within AgreedBound pixels, each of them off by more than
// MisplacedBound. The bounds are in pixels of the calibration area, whose
// size is given: a fraction of a wide screen is more pixels than of a
// narrow one.
constexpr double MisplacedBound = 6;
constexpr double AgreedBound = 3;

struct TouchesFit {
    enum Kind {
        Fitted,   // they agree: `map` takes readings to the area's fractions
        Again,    // the targets of `again` are to be touched again
        AllAgain, // no touch or two explain the disagreement: every target again
    } kind;
    TransformationMatrix map;
    unsigned again; // bit i for target i
    // Fitted: the farthest any touch lands, in pixels, from where the
    // others put its target.
    double worst;
};

// `readings[i]` is the panel's reading of the touch on target i, in any
// units the panel reports in (raw, or normalised). The targets of
// `touchedAlike` (bit i for target i) were touched again and landed where
// they had (see TouchedAlike): none of them is told apart as misplaced, as
// the touches that outvoted them must hold the miss.
TouchesFit FitTouches(const PlanePoint (&readings)[MapTargetCount], double width, double height,
                      unsigned touchedAlike = 0);

// Which targets of `retouched` were touched again where they had been
// touched before: `earlier[i]` and `readings[i]` within MisplacedBound
// pixels of each other, as the map fitted to every reading now measures
// pixels. None where the readings fix no map.
unsigned TouchedAlike(const PlanePoint (&earlier)[MapTargetCount],
                      const PlanePoint (&readings)[MapTargetCount], unsigned retouched,
                      double width, double height);
