/*
 * Looks a target up in a fixed table, where an index outside it gives target 0.
 */
#include "MapTargets.h"

PlanePoint MapTarget(int index) {
    const double in = MapTargetInset, out = 1 - MapTargetInset;
    static const PlanePoint Targets[MapTargetCount] = {{in, in},   {0.5, in},  {out, in},
                                                       {out, out}, {0.5, out}, {in, out}};
    return Targets[index >= 0 && index < MapTargetCount ? index : 0];
}
