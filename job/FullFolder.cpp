#include "FullFolder.h"

#include "calib/LinkFollowing.h"

#include <cerrno>
#include <cstdio>

const char *FullFolderWords(const char *path, int error, char *words, std::size_t size) {
    words[0] = '\0';
    if (error == ENOSPC || error == EDQUOT)
        std::snprintf(words, size, " (%s is full)", DirectoryOf(path).text);
    return words;
}
