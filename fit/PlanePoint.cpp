#include "PlanePoint.h"

PlanePoint Apply(const TransformationMatrix &map, const PlanePoint &point) {
    const double *m = map.m;
    return {m[0] * point.x + m[1] * point.y + m[2], m[3] * point.x + m[4] * point.y + m[5]};
}
