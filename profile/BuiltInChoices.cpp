/*
 * Binds the program to the profile and directory its build macros name, and joins the two into the
 * data file's path.
 */
#include "BuiltInChoices.h"

#include <climits>
#include <cstdio>

#ifndef ZELCAL_PROFILE
#error "ZELCAL_PROFILE must name the panel profile of the program being built"
#endif
#ifndef ZELCAL_SYSCONFDIR
#error "ZELCAL_SYSCONFDIR must name the directory of the data and settings files"
#endif

const PanelProfile &Profile = ZELCAL_PROFILE;
const char *const SettingsFilePath = ZELCAL_SYSCONFDIR "/ZelFont";

const char *DataFilePath() {
    static char path[PATH_MAX];
    // An empty first byte means not built yet; later calls share the buffer.
    if (!path[0])
        std::snprintf(path, sizeof path, "%s/%s", ZELCAL_SYSCONFDIR, Profile.dataFileName);
    return path;
}
