#pragma once

#include "mapping/CalibrationMatrix.h"

// A point of a plane: a panel's reading, or a place on the calibration area
// as fractions of its width and height.
struct PlanePoint {
    double x, y;
};

// Where an affine matrix takes a point.
PlanePoint Apply(const TransformationMatrix &map, const PlanePoint &point);

// How far (dx, dy) reaches: a square root of Newton's, as neither
// zelcal-apply nor the root part loads a maths library for one.
double Length(double dx, double dy);
