/*
 * Words a full disk or quota for the end of an error line, returning the caller's buffer.
 */
#include "FullFolder.h"

#include "calib/LinkFollowing.h"
#include "text/Translation.h"

#include <cerrno>
#include <cstdio>

const char *FullFolderWords(const char *path, int error, char *words, std::size_t size) {
    words[0] = '\0';
    if (error == ENOSPC || error == EDQUOT)
        std::snprintf(words, size, _(" (%s is full)"), DirectoryOf(path).text);
    return words;
}
