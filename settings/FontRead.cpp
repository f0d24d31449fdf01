/*
 * Replaces the default text and font only where a settings file opens.
 */
#include "MessageSettings.h"

#include "profile/BuiltInChoices.h"

void FontRead() {
    std::FILE *file = OpenSettingsFile(SettingsFilePath);
    if (!file)
        return;
    ReadMessageSettings(file);
    std::fclose(file);
}
