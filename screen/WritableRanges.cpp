#include "WritableRanges.h"

#include "AcceptanceRegion.h"

namespace {

// One axis of the computation: the low and the high edge it gives for the
// two touches' positions `first` and `second` along it.
struct Axis {
    const PanelProfile &profile;
    int width, height;
    const CalibrationRange *current;
    bool across; // x, else y

    CalibrationRange At(int first, int second) const {
        // The other axis's touches are any that count: they do not reach
        // this one's edges.
        return across ? ComputeCalibration(profile, width, height, first, second, 0, height - 1,
                                           current)
                      : ComputeCalibration(profile, width, height, 0, width - 1, first, second,
                                           current);
    }
    int Low(int first, int second) const {
        const CalibrationRange r = At(first, second);
        return across ? r.minx : r.miny;
    }
    int High(int first, int second) const {
        const CalibrationRange r = At(first, second);
        return across ? r.maxx : r.maxy;
    }
};

// The positions from `from` to `to` at which `edge`, monotone in the
// position (rising or falling), equals `wanted`: [first, last], empty where
// first > last.
template <typename Edge>
void WhereEquals(Edge edge, int from, int to, int wanted, int &first, int &last) {
    const bool rising = edge(from) <= edge(to);
    // The first position whose value is not before `wanted` in the edge's
    // own order, and the first one past it.
    const auto firstFrom = [&](int value, bool strictly) {
        int low = from, high = to + 1;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            const int at = edge(middle);
            const bool before = rising ? (strictly ? at <= value : at < value)
                                       : (strictly ? at >= value : at > value);
            if (before)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    first = firstFrom(wanted, false);
    last = firstFrom(wanted, true) - 1;
}

// Whether a touch at `position` along the axis counts for point `point`,
// wherever it is along the other.
bool Counts(const Axis &axis, int point, int position) {
    const int other = point == 0 ? 0 : (axis.across ? axis.height : axis.width) - 1;
    return axis.across ? TouchAccepted(point, axis.width, axis.height, position, other)
                       : TouchAccepted(point, axis.width, axis.height, other, position);
}

bool AxisCouldWrite(const Axis &axis, int low, int high) {
    // The first touch from the area's start, the second to its end, as far
    // as each counts.
    const int length = axis.across ? axis.width : axis.height;
    int firstEnd = -1, secondStart = length;
    while (firstEnd + 1 < length && Counts(axis, 0, firstEnd + 1))
        ++firstEnd;
    while (secondStart > 0 && Counts(axis, 1, secondStart - 1))
        --secondStart;
    const int secondEnd = length - 1;
    if (firstEnd < 0 || secondStart > secondEnd)
        return false;
    for (int first = 0; first <= firstEnd; ++first) {
        int lowFirst, lowLast, highFirst, highLast;
        WhereEquals([&](int second) { return axis.Low(first, second); }, secondStart, secondEnd,
                    low, lowFirst, lowLast);
        if (lowFirst > lowLast)
            continue;
        WhereEquals([&](int second) { return axis.High(first, second); }, secondStart, secondEnd,
                    high, highFirst, highLast);
        if (highFirst <= highLast && lowFirst <= highLast && highFirst <= lowLast)
            return true;
    }
    return false;
}

} // namespace

bool ProgramCouldWrite(const PanelProfile &profile, int width, int height,
                       const CalibrationRange *current, const CalibrationRange &range) {
    if (width < 1 || height < 1)
        return false;
    const Axis across{profile, width, height, current, true};
    const Axis upDown{profile, width, height, current, false};
    return AxisCouldWrite(across, range.minx, range.maxx) &&
           AxisCouldWrite(upDown, range.miny, range.maxy);
}
