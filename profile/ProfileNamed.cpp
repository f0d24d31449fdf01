/*
 * Looks up rows of the constant tables in PanelProfile.h, by exact program name or by raw range,
 * and joins the names into one phrase for messages. What the lookups return points into those
 * tables, so callers own and free nothing.
 */
#include "PanelProfile.h"

#include <cstdio>
#include <cstring>

const PanelProfile *ProfileNamed(const char *programName) {
    for (const PanelProfile *profile : PanelProfiles)
        if (std::strcmp(profile->programName, programName) == 0)
            return profile;
    return nullptr;
}

const PanelProfile *CalibrationNamed(const char *name) {
    for (const PanelProfile *kind : CalibrationKinds)
        if (std::strcmp(kind->programName, name) == 0)
            return kind;
    return nullptr;
}

namespace {

template <std::size_t count>
const char *NamesOf(const PanelProfile *const (&profiles)[count], char (&names)[256]) {
    std::size_t used = 0;
    // snprintf returns the length it wanted to write, so `used` can pass the buffer's size; the
    // test on it ends the loop before `sizeof names - used` would wrap round to a huge number.
    for (std::size_t i = 0; i < count && used < sizeof names; ++i)
        used += std::snprintf(names + used, sizeof names - used, "%s%s",
                              i == 0           ? ""
                              : i == count - 1 ? " or "
                                               : ", ",
                              profiles[i]->programName);
    return names;
}

} // namespace

const char *ProgramNames() {
    static char names[256];
    return NamesOf(PanelProfiles, names);
}

const char *CalibrationNames() {
    static char names[256];
    return NamesOf(CalibrationKinds, names);
}

const PanelProfile &ProfileForRawRange(int minX, int maxX, int minY, int maxY) {
    // The fallback where no range matches: 0 to 2047 in both axes is no row's, so it gets the 4095
    // row, the largest PanelXmax.
    const PanelProfile *finest = PanelProfiles[0];
    for (const PanelProfile *profile : PanelProfiles) {
        if (minX == 0 && minY == 0 && maxX == static_cast<int>(profile->PanelXmax) &&
            maxY == static_cast<int>(profile->PanelYmax))
            return *profile;
        if (profile->PanelXmax > finest->PanelXmax)
            finest = profile;
    }
    return *finest;
}
