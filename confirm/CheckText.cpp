/*
 * Opens the settings file and hands it to ReadCheckSettings; without one, nothing is read.
 */
#include "CheckText.h"

#include "job/CalibrationSource.h"
#include "settings/MessageSettings.h"

#include <cstdio>

void ReadCheckText() {
    if (std::FILE *settings = OpenSettingsFile(SettingsPathOf().text)) {
        ReadCheckSettings(settings);
        std::fclose(settings);
    }
}
