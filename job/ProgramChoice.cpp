/*
 * A range that was read decides alone. Otherwise a single calibrated program wins; none or several
 * fall back to the profile for a range of -1 throughout.
 */
#include "ProgramChoice.h"

#include <iterator>

const PanelProfile &FittingProgram(const KernelAxisRange *range, const bool *calibrated) {
    if (range)
        return ProfileForRawRange(range->minX, range->maxX, range->minY, range->maxY);
    const PanelProfile *only = nullptr;
    int count = 0;
    for (std::size_t i = 0; i < std::size(PanelProfiles); ++i)
        if (calibrated[i]) {
            only = PanelProfiles[i];
            ++count;
        }
    if (count == 1)
        return *only;
    return ProfileForRawRange(-1, -1, -1, -1);
}
