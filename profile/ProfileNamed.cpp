#include "PanelProfile.h"

#include <cstring>

const PanelProfile *ProfileNamed(const char *programName) {
    for (const PanelProfile *profile : PanelProfiles)
        if (std::strcmp(profile->programName, programName) == 0)
            return profile;
    return nullptr;
}
