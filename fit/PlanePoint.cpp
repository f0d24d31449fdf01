/*
 * Applies a matrix's top two rows to a point, with no division by the third, and finds lengths by
 * iteration.
 */
#include "PlanePoint.h"

PlanePoint Apply(const TransformationMatrix &map, const PlanePoint &point) {
    const double *m = map.m;
    return {m[0] * point.x + m[1] * point.y + m[2], m[3] * point.x + m[4] * point.y + m[5]};
}

double Length(double dx, double dy) {
    const double value = dx * dx + dy * dy;
    if (!(value > 0))
        return 0;
    // Starts no lower than the root and comes down to it: for 9, the steps are 9, 5, 3.4, 3.02.
    double root = value > 1 ? value : 1;
    for (int i = 0; i < 64; ++i)
        root = (root + value / root) / 2;
    return root;
}
