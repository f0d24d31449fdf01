#include "MessageSettings.h"

#include "profile/BuiltInChoices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Opened without blocking and its type checked on what was opened: a FIFO
// or device in the file's place would otherwise hold the program before its
// window is even up. Anything but a regular file is passed over like a file
// that cannot be opened.
void FontRead() {
    int fd = open(SettingsFilePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info;
    std::FILE *file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        file = fdopen(fd, "r");
    if (!file) {
        close(fd);
        return;
    }
    ReadMessageSettings(file);
    std::fclose(file);
}
