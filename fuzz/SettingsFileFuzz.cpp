// Feeds arbitrary bytes to the settings file reader through a stdio stream,
// as the programs read the file at start-up.

#include "settings/MessageSettings.h"

#include "harness/MemoryFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    std::FILE *file = OpenMemoryFile(bytes, size);
    if (!file)
        return 0;
    ReadMessageSettings(file);
    std::fclose(file);

    Check(displaymessage == Message_Name && displayFont == Message_Coad);
    Check(std::memchr(Message_Name, '\0', sizeof Message_Name) != nullptr);
    Check(std::strlen(Message_Name) <= 254);
    Check(std::strlen(Message_Coad) <= 255);
    // The text is a prefix of the file, the font a word that stands in it.
    Check(std::strncmp(Message_Name, reinterpret_cast<const char *>(bytes),
                       std::strlen(Message_Name)) == 0);
    Check(std::strlen(Message_Coad) == 0 ||
          memmem(bytes, size, Message_Coad, std::strlen(Message_Coad)) != nullptr);
    return 0;
}
