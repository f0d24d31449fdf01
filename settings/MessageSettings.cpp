#include "MessageSettings.h"
#include "text/Translation.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *displaymessage = "Please touch the cross !";
const char *displayFont = "-*-*-*-R-*-*-14-*";

char Message_Name[256];
char Message_Coad[256];

const char *checkmessage = gettext_noop("Touch the cross to keep the new calibration");
char Message_Check[256];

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

void ReadCheckSettings(std::FILE *file) {
    ReadMessageSettings(file);
    // The rest of the font name's line, then the check's own.
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
    if (c == EOF || !std::fgets(Message_Check, sizeof Message_Check, file))
        return;
    Message_Check[std::strcspn(Message_Check, "\r\n")] = '\0';
    if (Message_Check[0])
        checkmessage = Message_Check;
}

// Opened without blocking and its type checked on what was opened: a FIFO
// or device in the file's place would otherwise hold the program before its
// window is even up. Anything but a regular file is passed over like a file
// that cannot be opened.
std::FILE *OpenSettingsFile(const char *path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    std::FILE *file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        file = fdopen(fd, "r");
    if (!file)
        close(fd);
    return file;
}
