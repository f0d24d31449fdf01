#pragma once

#include "fit/PlanePoint.h"

#include <cmath>
#include <string>
#include <vector>

// Panels as the field has them, each as the affine map from a place on the
// calibration area (fractions) to what the panel reads there (its raw
// units, 0 to `max`).
struct FieldPanel {
    std::string name;
    TransformationMatrix reads;
};

inline std::vector<FieldPanel> FieldPanels(double max) {
    const double r = max + 1;
    return {
        {"straight", {{r, 0, 0, 0, r, 0, 0, 0, 1}}},
        {"scaled", {{0.86 * r, 0, 0.07 * r, 0, 0.9 * r, 0.05 * r, 0, 0, 1}}},
        {"offset within the range", {{0.8 * r, 0, 0.15 * r, 0, 0.85 * r, 0.02 * r, 0, 0, 1}}},
        {"shifted 3 % beyond the range", {{r, 0, 0.03 * r, 0, r, -0.03 * r, 0, 0, 1}}},
        {"smaller than its screen", {{1.06 * r, 0, -0.03 * r, 0, 1.05 * r, -0.025 * r, 0, 0, 1}}},
        {"inverted x", {{-0.9 * r, 0, 0.95 * r, 0, 0.9 * r, 0.05 * r, 0, 0, 1}}},
        {"inverted y", {{0.9 * r, 0, 0.05 * r, 0, -0.9 * r, 0.95 * r, 0, 0, 1}}},
        {"swapped", {{0, 0.9 * r, 0.05 * r, 0.9 * r, 0, 0.05 * r, 0, 0, 1}}},
        {"swapped and inverted", {{0, -0.9 * r, 0.95 * r, 0.9 * r, 0, 0.05 * r, 0, 0, 1}}},
        {"askew 2 %", {{0.9 * r, 0.02 * r, 0.04 * r, 0.0, 0.9 * r, 0.05 * r, 0, 0, 1}}},
    };
}

// The panel's reading at a place, as the panel reports it: whole units.
inline PlanePoint WholeReading(const FieldPanel &panel, const PlanePoint &place) {
    const PlanePoint exact = Apply(panel.reads, place);
    return {std::floor(exact.x), std::floor(exact.y)};
}
