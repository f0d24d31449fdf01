#pragma once

#include "PlanePoint.h"

// The affine map that takes each reading used (bit i of `used` for
// readings[i]) to its target with the least sum of squared distances:
// each of the map's two rows is the least-squares solution of its own
// coordinate. False where the readings used are fewer than three or lie on
// one line, which fix no map.
bool FitAffine(const PlanePoint *readings, const PlanePoint *targets, int count, unsigned used,
               TransformationMatrix &map);
