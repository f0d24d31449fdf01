#include "MisplacedTouches.h"

#include "AffineFit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned All = (1u << MapTargetCount) - 1;

struct Touches {
    const PlanePoint (&readings)[MapTargetCount];
    PlanePoint targets[MapTargetCount];
    double width, height;

    // The distance, in pixels, from where `map` takes reading i to target i.
    double Off(const TransformationMatrix &map, int i) const {
        const PlanePoint at = Apply(map, readings[i]);
        return Length((at.x - targets[i].x) * width, (at.y - targets[i].y) * height);
    }

    bool Fit(unsigned used, TransformationMatrix &map) const {
        return FitAffine(readings, targets, MapTargetCount, used, map);
    }

    // Whether every touch of `used` is held to its place by the others:
    // left out, the rest still fix a map. A touch alone on its row of
    // targets is not, and its error would pass for agreement. Told by where
    // the targets are, not by where the touches went: two touches off a
    // row lie off its line, and would seem to fix what the row cannot.
    bool EachHeld(unsigned used) const {
        TransformationMatrix map;
        for (int i = 0; i < MapTargetCount; ++i)
            if ((used & (1u << i)) &&
                !FitAffine(targets, targets, MapTargetCount, used & ~(1u << i), map))
                return false;
        return true;
    }
};

int Count(unsigned bits) {
    int count = 0;
    for (; bits; bits &= bits - 1)
        ++count;
    return count;
}

} // namespace

TouchesFit FitTouches(const PlanePoint (&readings)[MapTargetCount], double width, double height,
                      unsigned touchedAlike) {
    Touches touches{readings, {}, width, height};
    for (int i = 0; i < MapTargetCount; ++i)
        touches.targets[i] = MapTarget(i);
    TouchesFit fit{TouchesFit::AllAgain, IdentityMatrix(), All, 0};

    // Each touch against the map the others give.
    double worst = 0;
    for (int i = 0; i < MapTargetCount; ++i) {
        TransformationMatrix others;
        if (!touches.Fit(All & ~(1u << i), others))
            return fit;
        worst = std::max(worst, touches.Off(others, i));
    }
    if (worst <= MisplacedBound && touches.Fit(All, fit.map)) {
        fit.kind = TouchesFit::Fitted;
        fit.worst = worst;
        return fit;
    }

    // The fewest touches whose leaving out makes the rest agree, each of
    // them off where the rest put its target; of several such, the one
    // whose rest agree best.
    for (int leftOut = 1; leftOut <= 2; ++leftOut) {
        double best = AgreedBound;
        unsigned found = 0;
        for (unsigned out = 1; out <= All; ++out) {
            if (Count(out) != leftOut || (out & touchedAlike))
                continue;
            TransformationMatrix rest;
            if (!touches.EachHeld(All & ~out) || !touches.Fit(All & ~out, rest))
                continue;
            double agreed = 0, offLeast = 1e300;
            for (int i = 0; i < MapTargetCount; ++i) {
                if (out & (1u << i))
                    offLeast = std::min(offLeast, touches.Off(rest, i));
                else
                    agreed = std::max(agreed, touches.Off(rest, i));
            }
            if (agreed <= best && offLeast > MisplacedBound) {
                best = agreed;
                found = out;
            }
        }
        if (found) {
            fit.kind = TouchesFit::Again;
            fit.again = found;
            return fit;
        }
    }
    return fit;
}

unsigned TouchedAlike(const PlanePoint (&earlier)[MapTargetCount],
                      const PlanePoint (&readings)[MapTargetCount], unsigned retouched,
                      double width, double height) {
    PlanePoint targets[MapTargetCount];
    for (int i = 0; i < MapTargetCount; ++i)
        targets[i] = MapTarget(i);
    TransformationMatrix map;
    if (!FitAffine(readings, targets, MapTargetCount, All, map))
        return 0;
    unsigned alike = 0;
    for (int i = 0; i < MapTargetCount; ++i) {
        if (!(retouched & (1u << i)))
            continue;
        const PlanePoint before = Apply(map, earlier[i]), now = Apply(map, readings[i]);
        if (Length((now.x - before.x) * width, (now.y - before.y) * height) <= MisplacedBound)
            alike |= 1u << i;
    }
    return alike;
}
