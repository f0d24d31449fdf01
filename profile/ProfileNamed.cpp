/*
 * Searches the PanelProfiles table by program name or raw range, and joins its program names into
 * one phrase.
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

const char *ProgramNames() {
    static char names[256];
    const int count = sizeof PanelProfiles / sizeof PanelProfiles[0];
    std::size_t used = 0;
    // snprintf returns the length it wanted, so after a truncation `used` can pass the buffer's
    // size; the loop test stops before the subtraction wraps.
    for (int i = 0; i < count && used < sizeof names; ++i)
        used += std::snprintf(names + used, sizeof names - used, "%s%s",
                              i == 0           ? ""
                              : i == count - 1 ? " or "
                                               : ", ",
                              PanelProfiles[i]->programName);
    return names;
}

const PanelProfile &ProfileForRawRange(int minX, int maxX, int minY, int maxY) {
    const PanelProfile *finest = PanelProfiles[0];
    for (const PanelProfile *profile : PanelProfiles) {
        // Only an exact match counts: 0 to 1023 on both axes gives PROFILE_10BIT, but 0 to 1000
        // matches no row and ends with the finest, PROFILE_12BIT.
        if (minX == 0 && minY == 0 && maxX == static_cast<int>(profile->PanelXmax) &&
            maxY == static_cast<int>(profile->PanelYmax))
            return *profile;
        if (profile->PanelXmax > finest->PanelXmax)
            finest = profile;
    }
    return *finest;
}
