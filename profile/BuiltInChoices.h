#pragma once

#include "PanelProfile.h"

#include <string>

// Fixed when a program is built; nothing at run time moves them.
extern const PanelProfile &Profile;
extern const std::string DataFilePath;
extern const std::string SettingsFilePath;
