#pragma once

#include "PanelProfile.h"

// Fixed when a program is built; nothing at run time moves them.
extern const PanelProfile &Profile;
extern const char *const SettingsFilePath;
const char *DataFilePath();
