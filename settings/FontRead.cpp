#include "MessageSettings.h"

#include "profile/BuiltInChoices.h"

void FontRead() {
    std::FILE *file = std::fopen(SettingsFilePath, "r");
    if (!file)
        return;
    ReadMessageSettings(file);
    std::fclose(file);
}
