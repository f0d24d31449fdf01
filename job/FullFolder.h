#pragma once

#include <cstddef>

// Where writing `path` failed for want of room (ENOSPC, EDQUOT), the words
// that name its folder as the one full, " (/etc is full)", for the line that
// says what could not be written; "" for any other error.
const char *FullFolderWords(const char *path, int error, char *words, std::size_t size);
