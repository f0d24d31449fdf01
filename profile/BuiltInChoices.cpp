#include "BuiltInChoices.h"

#ifndef ZELCAL_PROFILE
#error "ZELCAL_PROFILE must name the panel profile of the program being built"
#endif
#ifndef ZELCAL_SYSCONFDIR
#error "ZELCAL_SYSCONFDIR must name the directory of the data and settings files"
#endif

const PanelProfile &Profile = ZELCAL_PROFILE;
const std::string DataFilePath = std::string(ZELCAL_SYSCONFDIR) + "/" + ZELCAL_PROFILE.dataFileName;
const std::string SettingsFilePath = std::string(ZELCAL_SYSCONFDIR) + "/ZelFont";
