#include "MessageSettings.h"

#include <cstring>

const char *displaymessage = "Please touch the cross !";
const char *displayFont = "-*-*-*-R-*-*-14-*";

char Message_Name[256];
char Message_Coad[256];

void ReadMessageSettings(std::FILE *file) {
    if (!std::fgets(Message_Name, sizeof Message_Name, file))
        Message_Name[0] = '\0';
    // Bounded to the buffer: a longer word is cut, and the rest of it is
    // never read because nothing after the font name matters.
    if (std::fscanf(file, "%255s", Message_Coad) != 1)
        Message_Coad[0] = '\0';

    // Drops the line break; a last line without one loses its last character.
    std::size_t length = std::strlen(Message_Name);
    if (length > 0)
        Message_Name[length - 1] = '\0';

    displaymessage = Message_Name;
    displayFont = Message_Coad;
}
